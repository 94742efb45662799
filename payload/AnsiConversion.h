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

// The same conversion into a code page named by the caller (the preparation
// tool predicts what a system of that code page shows).
void DecodeUtf16ToCodePage(ByteView utf16, UINT codePage, CString& out);
