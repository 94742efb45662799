// Finding the NT headers of a PE32 image (file layout), through a bounded view.
#pragma once

#include "ByteView.h"

#include <cstddef>

// True when the image begins with "MZ", e_lfanew points at the signature
// "PE\0\0" and the optional header is the 32-bit one (magic 0x10B); `nt` is
// then the offset of the NT headers from the image's first byte.
bool FindPe32Headers(ByteView image, std::size_t& nt);
