#include "TestBuffers.h"

#include "payload/PayloadSlot.h"

#include <algorithm>
#include <cstring>

ExactBuffer::ExactBuffer(const pe::Bytes& bytes, std::size_t count)
    // One byte is allocated even for an empty view, so Data() is never null.
    : m_data(new std::uint8_t[count ? count : 1]), m_size(count) {
    if (count) std::memcpy(m_data.get(), bytes.data(), count);
}

pe::Bytes SlotRecord(const pe::Bytes& image, std::optional<std::uint32_t> length) {
    pe::Bytes record(PayloadSlotSize, 0);
    pe::PutU32(record, 0, length ? *length : static_cast<std::uint32_t>(image.size()));
    std::copy_n(image.begin(), std::min<std::size_t>(image.size(), PayloadCapacity), record.begin() + 4);
    return record;
}

pe::Bytes UnpreparedSlotRecord() {
    pe::Bytes record(PayloadSlotSize, 0);
    std::copy(std::begin(UnpreparedMarker), std::end(UnpreparedMarker), record.begin() + 4);
    return record;
}
