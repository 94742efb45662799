#include "PayloadSlot.h"

SlotContents ReadSlot(ByteView record) noexcept {
    SlotContents slot;
    ByteView area;
    if (!record.ReadU32(0, slot.length) || !record.Slice(4, record.Size() - 4, area)) {
        slot.hasMarker = true;
        return slot;
    }
    slot.hasMarker = area.StartsWith(UnpreparedMarker, sizeof UnpreparedMarker);
    slot.lengthValid = slot.length <= PayloadCapacity && area.Slice(0, slot.length, slot.image);
    return slot;
}
