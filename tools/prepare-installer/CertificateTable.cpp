#include "CertificateTable.h"

#include "payload/PeHeaders.h"

namespace {

constexpr std::size_t NtRvaCountOffset = 24 + 92;     // NumberOfRvaAndSizes
constexpr std::size_t NtDataDirectoryOffset = 24 + 96;
constexpr std::uint32_t SecurityEntry = 4;
constexpr std::size_t DataDirectoryEntrySize = 8;
constexpr std::size_t SectionHeaderSize = 40;

// Where the last byte of section data ends; false for a damaged table.
bool EndOfSectionData(ByteView file, std::size_t nt, std::size_t& end) {
    std::uint16_t count = 0, optionalSize = 0;
    if (!file.ReadU16(nt, 6, count) || !file.ReadU16(nt, 20, optionalSize)) return false;
    end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = nt + 24 + optionalSize + i * SectionHeaderSize;
        std::uint32_t rawSize = 0, rawPointer = 0;
        if (!file.ReadU32(header, 16, rawSize) || !file.ReadU32(header, 20, rawPointer)) return false;
        if (rawSize != 0 && std::size_t{rawPointer} + rawSize > end) end = std::size_t{rawPointer} + rawSize;
    }
    return true;
}

}  // namespace

CertificateTable FindCertificateTable(ByteView file) {
    CertificateTable table;
    std::size_t nt = 0;
    std::uint32_t entries = 0;
    if (!FindPe32Headers(file, nt) || !file.ReadU32(nt, NtRvaCountOffset, entries) || entries <= SecurityEntry)
        return table;
    const std::size_t entry = nt + NtDataDirectoryOffset + SecurityEntry * DataDirectoryEntrySize;
    if (!file.ReadU32(entry, 0, table.offset) || !file.ReadU32(entry, 4, table.size)) return table;
    if (table.offset == 0 && table.size == 0) return table;
    table.entryOffset = entry;

    std::size_t sectionsEnd = 0;
    if (table.offset == 0 || !file.Contains(table.offset, table.size)) {
        table.place = CertificateTablePlace::OutsideFile;
    } else if (std::size_t{table.offset} + table.size == file.Size() && EndOfSectionData(file, nt, sectionsEnd) &&
               table.offset >= sectionsEnd &&
               table.offset >= entry + DataDirectoryEntrySize) {
        table.place = CertificateTablePlace::AtEnd;
    } else {
        table.place = CertificateTablePlace::Elsewhere;
    }
    return table;
}

void RemoveCertificateTable(std::vector<std::uint8_t>& file, const CertificateTable& table) {
    if (table.place != CertificateTablePlace::AtEnd) return;
    file.resize(table.offset);
    for (std::size_t i = 0; i < DataDirectoryEntrySize; ++i) file[table.entryOffset + i] = 0;
}
