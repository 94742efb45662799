// The framework's string as a std::string, for comparing and printing in
// tests. The length is the string's own: embedded zeros are kept.
#pragma once

#include "framework/CString.h"

#include <string>

inline std::string Str(const CString& text) { return std::string(text.GetString(), text.GetLength()); }
