#include "TestBuffers.h"

#include "payload/PayloadSlot.h"

#include <cstring>
#include <stdexcept>

ExactBuffer::ExactBuffer(const pe::Bytes& bytes, std::size_t count)
    // One byte is allocated even for an empty view, so Data() is never null.
    : m_data(new std::uint8_t[count ? count : 1]), m_size(count) {
    if (count) std::memcpy(m_data.get(), bytes.data(), count);
}

pe::Bytes SlotRecord(const pe::Bytes& image, std::optional<std::uint32_t> length) {
    pe::Bytes record(PayloadSlotSize, 0);
    const std::uint32_t stored = length ? *length : static_cast<std::uint32_t>(image.size());
    if (!WriteSlotRecord(record.data(), record.size(), ByteView(image.data(), image.size()), stored))
        throw std::length_error("an image larger than a slot's area");
    return record;
}

pe::Bytes UnpreparedSlotRecord() {
    pe::Bytes record(PayloadSlotSize, 0);
    if (!WriteUnpreparedSlotRecord(record.data(), record.size())) throw std::length_error("a short slot record");
    return record;
}
