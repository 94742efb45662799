#include "InstallerImage.h"

#include "payload/PeHeaders.h"

#include <cstdint>

namespace {

constexpr std::size_t SectionHeaderSize = 40;
constexpr std::size_t SectionNameSize = 8;

bool NameIs(ByteView header, const char* name) {
    std::size_t i = 0;
    for (; i < SectionNameSize && name[i]; ++i) {
        std::uint8_t c = 0;
        if (!header.ReadU8(i, c) || c != static_cast<std::uint8_t>(name[i])) return false;
    }
    std::uint8_t c = 0;
    return i == SectionNameSize || (header.ReadU8(i, c) && c == 0);
}

// Checks one section header that carries a slot; sets `offset` on success.
SlotLayoutError TakeSlotSection(ByteView file, ByteView header, bool& seen, std::size_t& offset) {
    if (seen) return SlotLayoutError::DuplicateSection;
    seen = true;
    std::uint32_t virtualSize = 0, rawSize = 0, rawPointer = 0;
    if (!header.ReadU32(8, virtualSize) || !header.ReadU32(16, rawSize) || !header.ReadU32(20, rawPointer))
        return SlotLayoutError::BadSection;
    if (virtualSize < PayloadSlotSize || rawSize < PayloadSlotSize || rawPointer == 0 ||
        !file.Contains(rawPointer, PayloadSlotSize))
        return SlotLayoutError::BadSection;
    offset = rawPointer;
    return SlotLayoutError::None;
}

}  // namespace

const char* SlotLayoutErrorText(SlotLayoutError error) {
    switch (error) {
        case SlotLayoutError::None: return "";
        case SlotLayoutError::NotPe32: return "not a 32-bit Windows program";
        case SlotLayoutError::MissingSection: return "no payload slots (not an installer of this project)";
        case SlotLayoutError::DuplicateSection: return "a payload slot section occurs twice";
        case SlotLayoutError::BadSection: return "a payload slot section is damaged";
    }
    return "";
}

SlotLayoutError LocateSlots(ByteView file, InstallerSlots& slots) {
    std::size_t nt = 0;
    std::uint16_t sectionCount = 0, optionalSize = 0;
    if (!FindPe32Headers(file, nt) || !file.ReadU16(nt, 6, sectionCount) || !file.ReadU16(nt, 20, optionalSize))
        return SlotLayoutError::NotPe32;

    std::size_t table = 0;
    if (!AddOffset(nt, 24u + optionalSize, table)) return SlotLayoutError::NotPe32;
    bool seenNT = false, seen9x = false;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        ByteView header;
        std::size_t at = 0;
        if (!AddOffset(table, i * SectionHeaderSize, at) || !file.Slice(at, SectionHeaderSize, header))
            return SlotLayoutError::NotPe32;
        SlotLayoutError error = SlotLayoutError::None;
        if (NameIs(header, SlotSectionNT)) error = TakeSlotSection(file, header, seenNT, slots.offsetNT);
        else if (NameIs(header, SlotSection9x)) error = TakeSlotSection(file, header, seen9x, slots.offset9x);
        if (error != SlotLayoutError::None) return error;
    }
    if (!seenNT || !seen9x) return SlotLayoutError::MissingSection;
    return SlotLayoutError::None;
}
