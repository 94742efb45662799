// ReadSlot: which slot records count as prepared, and the image they hand on;
// WriteSlotRecord: what the writer leaves in a record, and what it refuses.
#include "payload/PayloadSlot.h"
#include "support/TestBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct SlotCase {
    const char* name;
    pe::Bytes areaStart;  // the first bytes of the area, zeros after them
    std::uint32_t length;
    bool prepared;
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

const pe::Bytes Mz{'M', 'Z', 0x90, 0};

const SlotCase slotCases[] = {
    {"MarkerWithLengthZero", {'E', 'M', 'U', 'S'}, 0, false},
    {"MarkerWithImageLength", {'E', 'M', 'U', 'S', 0, 0, 0, 0}, 4096, false},
    {"MarkerFirstThreeBytesThenOther", {'E', 'M', 'U', 'T'}, 4096, true},
    {"MarkerFirstThreeBytesThenZero", {'E', 'M', 'U', 0}, 4096, true},
    {"MarkerWithFirstByteChanged", {'F', 'M', 'U', 'S'}, 4096, true},
    {"MarkerInSmallLetters", {'e', 'm', 'u', 's'}, 4096, true},
    {"MarkerFurtherInside", {'M', 'Z', 0, 0, 'E', 'M', 'U', 'S'}, 4096, true},
    {"LengthZero", Mz, 0, true},
    {"LengthExactlyCapacity", Mz, PayloadCapacity, true},
    {"LengthOneAboveCapacity", Mz, PayloadCapacity + 1, false},
    {"LengthAllOnes", Mz, 0xFFFFFFFFu, false},
    {"LengthAboveCapacityWithMarker", {'E', 'M', 'U', 'S'}, PayloadCapacity + 1, false},
};

class SlotState : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotState, FromRecord) {
    const SlotCase& c = GetParam();
    const ExactBuffer record(SlotRecord(c.areaStart, c.length));
    const SlotContents slot = ReadSlot(record.View());
    EXPECT_EQ(slot.IsPrepared(), c.prepared);
    EXPECT_EQ(slot.length, c.length);
    if (c.prepared) {
        // The image is the first `length` bytes of the area, in place.
        EXPECT_EQ(slot.image.Size(), c.length);
        EXPECT_EQ(slot.image.Data(), record.View().Data() + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, SlotState, testing::ValuesIn(slotCases),
                         [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

TEST(ReadSlot, RecordTooShortForLengthCountsAsUnprepared) {
    const ExactBuffer record(pe::Bytes{'M', 'Z', 0});
    EXPECT_FALSE(ReadSlot(record.View()).IsPrepared());
}

// A view of a slot record followed by more of the program file: the
// capacity, not the view's end, bounds the length.
TEST(ReadSlot, LengthAboveCapacityUnpreparedInLongerView) {
    pe::Bytes bytes = SlotRecord(Mz, PayloadCapacity + 1);
    bytes.resize(bytes.size() + 4096, 0);
    const ExactBuffer buffer(bytes);
    EXPECT_FALSE(ReadSlot(buffer.View()).IsPrepared());
}

TEST(ReadSlot, LengthIsLittleEndian) {
    pe::Bytes record = SlotRecord(Mz, 0);
    pe::PutU32(record, 0, 0x00010203u);
    const ExactBuffer buffer(record);
    EXPECT_EQ(ReadSlot(buffer.View()).image.Size(), 0x00010203u);
}

// A record reused for another image: the writer leaves nothing of the old
// one behind, and ReadSlot hands back exactly what was written.
TEST(WriteSlotRecord, OverwritesEveryByteOfAnOldRecord) {
    pe::Bytes record(PayloadSlotSize, 0xAA);
    const pe::Bytes image{'M', 'Z', 1, 2, 3};
    ASSERT_TRUE(WriteSlotRecord(record.data(), record.size(), ByteView(image.data(), image.size())));
    EXPECT_EQ(pe::Bytes(record.begin(), record.begin() + 4), (pe::Bytes{5, 0, 0, 0}));
    EXPECT_EQ(pe::Bytes(record.begin() + 4, record.begin() + 9), image);
    EXPECT_TRUE(std::all_of(record.begin() + 9, record.end(), [](std::uint8_t b) { return b == 0; }));
    const SlotContents slot = ReadSlot(ByteView(record.data(), record.size()));
    ASSERT_TRUE(slot.IsPrepared());
    EXPECT_EQ(pe::Bytes(slot.image.Data(), slot.image.Data() + slot.image.Size()), image);
}

TEST(WriteSlotRecord, UnpreparedRecordReadsAsBuilt) {
    pe::Bytes record(PayloadSlotSize, 0xAA);
    ASSERT_TRUE(WriteUnpreparedSlotRecord(record.data(), record.size()));
    const SlotContents slot = ReadSlot(ByteView(record.data(), record.size()));
    EXPECT_TRUE(slot.hasMarker);
    EXPECT_EQ(slot.length, 0u);
    EXPECT_TRUE(std::all_of(record.begin() + 8, record.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(WriteSlotRecord, RefusesAShortRecordOrAnImageLargerThanTheArea) {
    pe::Bytes shortRecord(PayloadSlotSize - 1, 0xAA);
    EXPECT_FALSE(WriteSlotRecord(shortRecord.data(), shortRecord.size(), ByteView(Mz.data(), Mz.size())));
    EXPECT_FALSE(WriteUnpreparedSlotRecord(shortRecord.data(), shortRecord.size()));
    EXPECT_TRUE(std::all_of(shortRecord.begin(), shortRecord.end(), [](std::uint8_t b) { return b == 0xAA; }));

    pe::Bytes record(PayloadSlotSize + 16, 0xAA);
    const pe::Bytes oversized(PayloadCapacity + 1, 'x');
    EXPECT_FALSE(WriteSlotRecord(record.data(), record.size(), ByteView(oversized.data(), oversized.size())));
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0xAA; }));
    const pe::Bytes full(PayloadCapacity, 'x');
    EXPECT_TRUE(WriteSlotRecord(record.data(), record.size(), ByteView(full.data(), full.size())));
    EXPECT_EQ(record[PayloadSlotSize], 0xAA);  // nothing past the record
}

}  // namespace
