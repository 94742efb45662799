// UTF-16 texts of the version resource to the system's ANSI code page.
#pragma once

#include "ByteView.h"
#include "framework/CString.h"

#include <windows.h>

// The code page texts are converted to, chosen on first use and kept for the
// run: the thread's ANSI code page on NT 5 and later; elsewhere the default
// ANSI code page of the thread's locale, or the system's when that is unknown.
UINT ConversionCodePage();

// WideCharToMultiByte in that code page, no flags, the system's default
// character for what the code page cannot show.
void DecodeUtf16ToAnsi(ByteView utf16, CString& out);
