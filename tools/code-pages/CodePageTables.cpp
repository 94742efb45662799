#include "CodePageTables.h"

namespace {

#define CODE_PAGE_DEFAULT(n) constexpr unsigned defaultChar##n
#define CODE_PAGE_LEADS(n) constexpr std::uint8_t leads##n[]
#define CODE_PAGE_ROWS(n) constexpr std::uint16_t rows##n[]
#define CODE_PAGE_OTHER(n) constexpr std::uint16_t other##n[][2]
#include "tables/cp874.inc"
#include "tables/cp932.inc"
#include "tables/cp936.inc"
#include "tables/cp949.inc"
#include "tables/cp950.inc"
#include "tables/cp1250.inc"
#include "tables/cp1251.inc"
#include "tables/cp1252.inc"
#include "tables/cp1253.inc"
#include "tables/cp1254.inc"
#include "tables/cp1255.inc"
#include "tables/cp1256.inc"
#include "tables/cp1257.inc"
#include "tables/cp1258.inc"
#undef CODE_PAGE_DEFAULT
#undef CODE_PAGE_LEADS
#undef CODE_PAGE_ROWS
#undef CODE_PAGE_OTHER

#define CODE_PAGE(n) CodePageTable({n, defaultChar##n, leads##n, rows##n, other##n})
const CodePageTable tables[] = {
    CODE_PAGE(874),  CODE_PAGE(932),  CODE_PAGE(936),  CODE_PAGE(949),  CODE_PAGE(950),
    CODE_PAGE(1250), CODE_PAGE(1251), CODE_PAGE(1252), CODE_PAGE(1253), CODE_PAGE(1254),
    CODE_PAGE(1255), CODE_PAGE(1256), CODE_PAGE(1257), CODE_PAGE(1258),
};
#undef CODE_PAGE

}  // namespace

CodePageTable::CodePageTable(const Data& data)
    : m_codePage(data.codePage), m_defaultChar(data.defaultChar), m_rows(data.rows), m_other(data.other) {
    std::uint16_t row = 1;
    for (const std::uint8_t* range = data.leads; range[0] != 0; range += 2)
        for (unsigned lead = range[0]; lead <= range[1]; ++lead) m_rowOf[lead] = row++;
}

const CodePageTable* CodePageTable::Find(unsigned codePage) {
    for (const CodePageTable& table : tables)
        if (table.m_codePage == codePage) return &table;
    return nullptr;
}

std::uint16_t CodePageTable::Row(unsigned lead) const { return m_rowOf[lead & 0xFF]; }

bool CodePageTable::IsLeadByte(unsigned char byte) const { return Row(byte) != 0; }

// The rows reversed, the first character in order winning where two give the
// same unit, then what the system converts otherwise.
void CodePageTable::BuildReverse() const {
    constexpr std::uint32_t none = 0x10000;
    std::vector<std::uint32_t> reverse(0x10000, none);
    reverse[0] = 0;
    for (unsigned byte = 1; byte < 256; ++byte)
        if (!IsLeadByte(static_cast<unsigned char>(byte)) && m_rows[byte] != 0 && reverse[m_rows[byte]] == none)
            reverse[m_rows[byte]] = byte;
    for (unsigned lead = 1; lead < 256; ++lead) {
        if (Row(lead) == 0) continue;
        for (unsigned trail = 1; trail < 256; ++trail) {
            const std::uint16_t unit = m_rows[256 * Row(lead) + trail];
            if (unit != 0 && reverse[unit] == none) reverse[unit] = (lead << 8) | trail;
        }
    }
    for (const std::uint16_t(*entry)[2] = m_other; (*entry)[0] != 0; ++entry) reverse[(*entry)[0]] = (*entry)[1];
    m_reverse.resize(0x10000);
    for (std::size_t unit = 0; unit < 0x10000; ++unit)
        m_reverse[unit] = static_cast<std::uint16_t>(reverse[unit] == none ? m_defaultChar : reverse[unit]);
}

const std::uint16_t* CodePageTable::Reverse() const {
    if (m_reverse.empty()) BuildReverse();
    return m_reverse.data();
}

void CodePageTable::AppendCharacter(std::uint16_t unit, std::string& out) const {
    const std::uint16_t bytes = Reverse()[unit];
    if (bytes > 0xFF) out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
}

bool CodePageTable::HasExactly(std::uint16_t unit) const {
    std::string bytes;
    AppendCharacter(unit, bytes);
    std::size_t length = 0;
    return UnitAt(bytes, 0, length) == unit && length == bytes.size();
}

std::uint16_t CodePageTable::UnitAt(const std::string& text, std::size_t at, std::size_t& length) const {
    length = 0;
    if (at >= text.size()) return 0;
    const unsigned char first = static_cast<unsigned char>(text[at]);
    const std::uint16_t row = Row(first);
    if (row == 0) {
        length = 1;
        return m_rows[first];
    }
    if (at + 1 >= text.size()) {
        length = 1;  // a lead byte at the end stands alone
        return 0;
    }
    length = 2;
    return m_rows[256 * row + static_cast<unsigned char>(text[at + 1])];
}
