#include "SlotLocator.h"

#include "PeLayout.h"

#include <cstdint>

namespace {

// Checks one section header that carries a slot; sets `offset` on success.
SlotLayoutError TakeSlotSection(ByteView file, const pe32::SectionHeader& header, bool& seen, std::size_t& offset) {
    if (seen) return SlotLayoutError::DuplicateSection;
    seen = true;
    std::uint32_t virtualSize = 0, rawSize = 0, rawPointer = 0;
    if (!header.VirtualSize(virtualSize) || !header.SizeOfRawData(rawSize) || !header.PointerToRawData(rawPointer))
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

// Every header of the table must lie whole inside the file; the first fault,
// in table order, is the one reported.
SlotLayoutError LocateSlots(ByteView file, InstallerSlots& slots) {
    pe32::Headers headers;
    pe32::SectionTable table;
    if (!headers.Open(file) || !headers.Sections(table)) return SlotLayoutError::NotPe32;

    bool seenNT = false, seen9x = false;
    for (std::size_t i = 0; i < table.Count(); ++i) {
        pe32::SectionHeader header;
        if (!table.At(i, header) || !header.IsWhole()) return SlotLayoutError::NotPe32;
        SlotLayoutError error = SlotLayoutError::None;
        if (header.HasName(SlotSectionNT)) error = TakeSlotSection(file, header, seenNT, slots.offsetNT);
        else if (header.HasName(SlotSection9x)) error = TakeSlotSection(file, header, seen9x, slots.offset9x);
        if (error != SlotLayoutError::None) return error;
    }
    if (!seenNT || !seen9x) return SlotLayoutError::MissingSection;
    return SlotLayoutError::None;
}
