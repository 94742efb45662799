// Text rules of the preparation tool: version-resource texts become UTF-8,
// names are compared and lower-cased by ASCII letters only. Portable, so the
// host tool and the native fuzz targets share it.
//
// The installer itself converts to the ANSI code page of the running system;
// for ASCII names, which is what plug-ins use, both give the same bytes.
#pragma once

#include "app/StartupChecks.h"
#include "framework/CString.h"
#include "payload/ByteView.h"

// UTF-16LE code units to UTF-8, replacing `out`. Surrogate pairs are combined;
// an unpaired surrogate, or an odd trailing byte, becomes U+FFFD.
void DecodeUtf16ToUtf8(ByteView utf16, CString& out);

// Like strcmp, with the ASCII letters A-Z compared as a-z.
int CompareAsciiNoCase(const char* a, const char* b);

// A-Z to a-z in place; every other byte unchanged.
void LowerCaseAscii(CString& text);

const TextRules& Utf8TextRules();
