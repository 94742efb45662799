// The installer's text rules for an ANSI code page the author names (one of
// AnsiCodePages): the version texts converted from UTF-16 into that code
// page, the file-name comparison and the lower-casing done by its characters.
//
// The Windows build converts through the system (the installer's own
// conversion, comparison and lower-casing), so its results are the
// installer's. The Linux build converts by the tables of tools/code-pages,
// which hold what Windows' own conversion gives, best fit included; it
// compares and lower-cases letters by Unicode's case rules.
#pragma once

#include "app/StartupChecks.h"
#include "framework/CString.h"

#include <string>

constexpr unsigned DefaultCodePage = 1252;

// Makes `codePage` the one CodePageTextRules uses; false when it is no ANSI
// code page, or this system cannot convert to it.
bool SelectCodePage(unsigned codePage);
unsigned SelectedCodePage();

const TextRules& CodePageTextRules();

// Bytes of the selected code page as UTF-8, for printing.
std::string CodePageTextToUtf8(const CString& text);

// False when what this build predicts for the UTF-8 text may differ from
// what the installer makes of it on a system of the selected code page.
bool PredictsExactly(const std::string& utf8);

// True when every byte is ASCII: such a text is the same in every code page
// this tool knows, so its prediction is exact on every build.
inline bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Said on a line whose value is not exact, after the value.
std::string InexactNote();
