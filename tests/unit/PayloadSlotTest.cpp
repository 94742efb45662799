// ReadSlot: which slot records count as prepared, and the image they hand on.
#include "payload/PayloadSlot.h"
#include "support/TestBuffers.h"

#include <gtest/gtest.h>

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

}  // namespace
