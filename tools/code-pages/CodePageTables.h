// The ANSI code pages as Windows converts them, for the builds of the
// preparation tool that cannot ask Windows: read from the tables in tables/,
// which GenerateCodePageTables.cpp asked of the system's own functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CodePageTable {
public:
    // The table of an ANSI code page (AnsiCodePages.h); null for any other.
    static const CodePageTable* Find(unsigned codePage);

    unsigned CodePage() const { return m_codePage; }

    // IsDBCSLeadByteEx: the byte begins a double-byte character.
    bool IsLeadByte(unsigned char byte) const;

    // WideCharToMultiByte of one UTF-16 unit, no flags: its character, or the
    // system's best fit, or the default character; appended to `out`.
    void AppendCharacter(std::uint16_t unit, std::string& out) const;

    // True when the unit has a character of its own in the code page, one
    // that converts back to the same unit.
    bool HasExactly(std::uint16_t unit) const;

    // MultiByteToWideChar of the character that begins at `text[at]`: its
    // unit, or 0 when the bytes are no character of the code page. `length`
    // is how many bytes the character takes (1 or 2).
    std::uint16_t UnitAt(const std::string& text, std::size_t at, std::size_t& length) const;

    struct Data {
        unsigned codePage;
        unsigned defaultChar;
        const std::uint8_t* leads;       // ranges, first and last; ended by 0, 0
        const std::uint16_t* rows;       // row 0 the single bytes, then one per lead byte
        const std::uint16_t (*other)[2]; // unit, bytes; ended by 0, 0
    };
    explicit CodePageTable(const Data& data);

private:
    std::uint16_t Row(unsigned lead) const;  // 0 for a byte that is no lead byte
    void BuildReverse() const;
    const std::uint16_t* Reverse() const;  // built on first use: 128 KiB

    unsigned m_codePage;
    unsigned m_defaultChar;
    const std::uint16_t* m_rows;
    const std::uint16_t (*m_other)[2];
    std::uint16_t m_rowOf[256] = {};
    // WideCharToMultiByte for every unit: a byte, or (lead << 8) | trail.
    mutable std::vector<std::uint16_t> m_reverse;
};
