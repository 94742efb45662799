// Writes the conversion tables of every ANSI code page as this system's own
// functions convert, one data file per code page, for the builds of the
// preparation tool that cannot ask Windows (CodePageTables.h reads them):
//
//   generate-code-page-tables.exe FOLDER
//
// Run under wine; tests/tool compares its output with the files in the tree.
#include "AnsiCodePages.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct CodePageInfo {
    unsigned codePage = 0;
    unsigned defaultChar = 0;
    std::vector<std::pair<unsigned, unsigned>> leadRanges;

    bool IsLead(unsigned byte) const {
        for (const auto& range : leadRanges)
            if (byte >= range.first && byte <= range.second) return true;
        return false;
    }
};

bool ReadInfo(unsigned codePage, CodePageInfo& info) {
    CPINFO cp{};
    if (!::GetCPInfo(codePage, &cp)) return false;
    info.codePage = codePage;
    info.defaultChar = cp.DefaultChar[0];
    for (int i = 0; i + 1 < MAX_LEADBYTES && cp.LeadByte[i] != 0; i += 2)
        info.leadRanges.emplace_back(cp.LeadByte[i], cp.LeadByte[i + 1]);
    return true;
}

// The UTF-16 unit one character becomes; 0 when the bytes are no character.
std::uint16_t ToUnicode(unsigned codePage, const char* bytes, int count) {
    WCHAR units[2] = {};
    const int made = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, count, units, 2);
    return made == 1 ? units[0] : 0;
}

// What one UTF-16 unit becomes: one byte, or a lead byte and a trail byte
// as (lead << 8) | trail.
unsigned ToBytes(unsigned codePage, std::uint16_t unit) {
    const WCHAR wide = unit;
    unsigned char bytes[4] = {};
    const int made = ::WideCharToMultiByte(codePage, 0, &wide, 1, reinterpret_cast<char*>(bytes), sizeof bytes,
                                           nullptr, nullptr);
    if (made == 1) return bytes[0];
    if (made == 2) return (static_cast<unsigned>(bytes[0]) << 8) | bytes[1];
    return 0xFFFFFFFFu;
}

// Row 0 is the single bytes (0 for the lead bytes), then one row of 256
// trail bytes for each lead byte, in order.
std::vector<std::uint16_t> Rows(const CodePageInfo& info, std::vector<unsigned>& rowOf) {
    std::vector<std::uint16_t> rows;
    rowOf.assign(256, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char one = static_cast<char>(byte);
        rows.push_back(info.IsLead(byte) || byte == 0 ? 0 : ToUnicode(info.codePage, &one, 1));
    }
    unsigned row = 1;
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!info.IsLead(lead)) continue;
        rowOf[lead] = row++;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            rows.push_back(trail == 0 ? 0 : ToUnicode(info.codePage, pair, 2));
        }
    }
    return rows;
}

// The bytes each unit would become if WideCharToMultiByte simply reversed
// the rows, the first bytes in order winning; the default character where
// no bytes give the unit.
std::vector<unsigned> Reversed(const CodePageInfo& info, const std::vector<std::uint16_t>& rows,
                               const std::vector<unsigned>& rowOf) {
    std::vector<unsigned> reversed(0x10000, 0xFFFFFFFFu);
    reversed[0] = 0;
    for (unsigned byte = 1; byte < 256; ++byte)
        if (rows[byte] != 0 && reversed[rows[byte]] == 0xFFFFFFFFu) reversed[rows[byte]] = byte;
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!info.IsLead(lead)) continue;
        for (unsigned trail = 1; trail < 256; ++trail) {
            const std::uint16_t unit = rows[256 * rowOf[lead] + trail];
            if (unit != 0 && reversed[unit] == 0xFFFFFFFFu) reversed[unit] = (lead << 8) | trail;
        }
    }
    for (unsigned& bytes : reversed)
        if (bytes == 0xFFFFFFFFu) bytes = info.defaultChar;
    return reversed;
}

std::string Hex(unsigned value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
    return "0x" + text;
}

// The data file of one code page, as CodePageTables.cpp includes it.
std::string TableText(const CodePageInfo& info, const std::vector<std::uint16_t>& rows,
                      const std::vector<unsigned>& rowOf, const std::vector<std::pair<unsigned, unsigned>>& other) {
    const std::string n = std::to_string(info.codePage);
    std::string text =
        "// Code page " + n + " as Windows converts it, asked of the system by\n"
        "// tools/code-pages/GenerateCodePageTables.cpp: regenerate, do not edit.\n"
        "//   leads:   the lead byte ranges, first and last, ended by 0, 0\n"
        "//   rows:    the UTF-16 unit each character becomes (0: no character);\n"
        "//            row 0 the single bytes, then a row of trail bytes per lead byte\n"
        "//   other:   the units WideCharToMultiByte converts otherwise than the\n"
        "//            first character of the rows that gives them (best fit, the\n"
        "//            default character), and what it gives; ended by 0, 0\n";
    text += "CODE_PAGE_DEFAULT(" + n + ") = " + Hex(info.defaultChar, 2) + ";\n";
    text += "CODE_PAGE_LEADS(" + n + ") = {";
    for (const auto& range : info.leadRanges) text += Hex(range.first, 2) + ", " + Hex(range.second, 2) + ", ";
    text += "0, 0};\n";
    text += "CODE_PAGE_ROWS(" + n + ") = {\n";
    for (std::size_t row = 0; row * 256 < rows.size(); ++row) {
        unsigned lead = 0;
        for (unsigned byte = 0; byte < 256; ++byte)
            if (rowOf[byte] == row && row != 0) lead = byte;
        text += row == 0 ? "// single bytes\n" : "// lead byte " + Hex(lead, 2) + "\n";
        for (unsigned i = 0; i < 256; ++i) text += Hex(rows[row * 256 + i], 4) + (i % 16 == 15 ? ",\n" : ", ");
    }
    text += "};\n";
    text += "CODE_PAGE_OTHER(" + n + ") = {\n";
    for (const auto& entry : other)
        text += "{" + Hex(entry.first, 4) + ", " + Hex(entry.second, entry.second > 0xFF ? 4 : 2) + "},\n";
    text += "{0, 0}};\n";
    return text;
}

bool Write(const std::string& folder, const CodePageInfo& info) {
    std::vector<unsigned> rowOf;
    const std::vector<std::uint16_t> rows = Rows(info, rowOf);
    const std::vector<unsigned> reversed = Reversed(info, rows, rowOf);
    std::vector<std::pair<unsigned, unsigned>> other;
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
        const unsigned bytes = ToBytes(info.codePage, static_cast<std::uint16_t>(unit));
        if (bytes == 0xFFFFFFFFu) return false;
        if (bytes != reversed[unit]) other.emplace_back(unit, bytes);
    }
    const std::string text = TableText(info, rows, rowOf, other);
    const std::string path = folder + "\\cp" + std::to_string(info.codePage) + ".inc";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate-code-page-tables FOLDER\n";
        return 2;
    }
    for (unsigned codePage : AnsiCodePages) {
        CodePageInfo info;
        if (!ReadInfo(codePage, info) || !Write(argv[1], info)) {
            std::cerr << "generate-code-page-tables: cannot write the tables of code page " << codePage << "\n";
            return 1;
        }
    }
    return 0;
}
