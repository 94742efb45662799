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

#include <cstdint>
#include <string>
#include <vector>

// One code point as UTF-8, appended to `out`.
void AppendUtf8(CString& out, std::uint32_t code);

// The UTF-16 code units of a UTF-8 text (as DecodeUtf16ToUtf8 makes them); a
// byte that begins no well-formed sequence becomes U+FFFD.
std::vector<std::uint16_t> Utf16UnitsOf(const std::string& utf8);

// UTF-16LE code units to UTF-8, replacing `out`. Surrogate pairs are combined;
// an unpaired surrogate, or an odd trailing byte, becomes U+FFFD.
void DecodeUtf16ToUtf8(ByteView utf16, CString& out);

// Like strcmp, with the ASCII letters A-Z compared as a-z.
int CompareAsciiNoCase(const char* a, const char* b);

// A-Z to a-z in place; every other byte unchanged.
void LowerCaseAscii(CString& text);

const TextRules& Utf8TextRules();
