// Byte buffers for feeding images and slot records to the code under test.
#pragma once

#include "PeImageBuilder.h"
#include "payload/ByteView.h"

#include <cstdint>
#include <memory>
#include <optional>

// A heap copy of exactly the given bytes: a read one byte past the end lands
// outside the allocation, where the address sanitizer sees it.
class ExactBuffer {
public:
    explicit ExactBuffer(const pe::Bytes& bytes, std::size_t count);
    explicit ExactBuffer(const pe::Bytes& bytes) : ExactBuffer(bytes, bytes.size()) {}
    ByteView View() const { return ByteView(m_data.get(), m_size); }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

// The bytes of one PayloadSlot record holding `image` (at most
// PayloadCapacity bytes), written by the slot writer, its length field set to
// the image's size unless given.
pe::Bytes SlotRecord(const pe::Bytes& image, std::optional<std::uint32_t> length = std::nullopt);

// A slot record as built, before preparation.
pe::Bytes UnpreparedSlotRecord();
