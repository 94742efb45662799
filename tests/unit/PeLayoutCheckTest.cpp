// pe32::CheckLayout on images built byte by byte: sound layouts pass, and
// each fault is found first where it is the only one, naming its section.
#include "payload/PeLayoutCheck.h"
#include "support/PeImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace pe;
using pe32::LayoutFault;

namespace {

// Where the builder puts the headers: e_lfanew 0x40, a PE32 optional header of 224 bytes.
constexpr std::size_t Optional = 0x40 + 24;
constexpr std::size_t FirstSectionHeader = Optional + 224;

struct LayoutCase {
    const char* name;
    std::function<Bytes()> image;
    LayoutFault fault;
    std::size_t section = 0;  // for the faults of a section
    std::size_t otherSection = 0;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

Section Plain(std::string name, std::size_t size) { return Section{std::move(name), Bytes(size, 0xCC), {}, {}, {}, {}}; }

// Plain sections "a" and "b" of 0x200 bytes, then the resources; `b` changed
// as given. The headers take 0x200 bytes, so "a" lies at 0x200 in the file
// and at 0x1000 in the image.
Bytes WithSecond(const std::function<void(Section&)>& change) {
    Section b = Plain("b", 0x200);
    change(b);
    return PeImage().AddSection(Plain("a", 0x200)).AddSection(b).Resources(
        VersionResourceTree(NormalVersionInfo())).Build();
}

Bytes Cut(Bytes image, std::size_t size) {
    image.resize(size);
    return image;
}

Bytes CutByOneByte(Bytes image) { return Cut(image, image.size() - 1); }

Bytes Patched(Bytes image, std::size_t at, std::uint32_t value) {
    PutU32(image, at, value);
    return image;
}

// Past the headers of that many, whatever the count.
Bytes WithSections(std::size_t count) {
    PeImage image;
    for (std::size_t i = 0; i < count; ++i) {
        Section s = Plain("s" + std::to_string(i), 0x10);
        s.virtualAddress = static_cast<std::uint32_t>(0x2000 + 0x1000 * i);
        image.AddSection(s);
    }
    return image.Build();
}

const LayoutCase cases[] = {
    // Sound.
    {"NormalImage", [] { return PeImage::Normal().Build(); }, LayoutFault::None},
    {"LastSectionUnpadded", [] { return PeImage::Normal().PadLastSection(false).Build(); }, LayoutFault::None},
    {"NoSections", [] { return PeImage().Build(); }, LayoutFault::None},
    {"NinetySixSections", [] { return WithSections(96); }, LayoutFault::None},
    {"SeveralSections", [] { return WithSecond([](Section&) {}); }, LayoutFault::None},
    {"SectionWithoutRawDataAtAnotherOnesOffset",
     [] {
         return WithSecond([](Section& b) {
             b.content.clear();
             b.virtualSize = 0x100;
             b.pointerToRawData = 0x200;
         });
     },
     LayoutFault::None},
    // No PE32 image.
    {"Empty", [] { return Bytes{}; }, LayoutFault::NoMz},
    {"NoMz", [] { return PeImage::Normal().DosMagic(0x4D5A).Build(); }, LayoutFault::NoMz},
    {"OnlyMz", [] { return Bytes{'M', 'Z'}; }, LayoutFault::DosHeaderCut},
    {"LfanewPastEnd", [] { return PeImage::Normal().Lfanew(0xFFFFFFF0u).Build(); }, LayoutFault::LfanewPastEnd},
    {"NeSignature", [] { return PeImage::Normal().NtSignature(0x0000454Eu).Build(); }, LayoutFault::NoPeSignature},
    {"Pe32Plus", [] { return PeImage::Normal().OptionalMagic(0x20B).Build(); }, LayoutFault::NotPe32Magic},
    // Damaged headers.
    {"CutBeforeTheOptionalHeader", [] { return Cut(PeImage::Normal().Build(), Optional + 1); },
     LayoutFault::HeadersPastEnd},
    {"CutInsideTheSectionTable", [] { return Cut(PeImage::Normal().Build(), FirstSectionHeader + 20); },
     LayoutFault::HeadersPastEnd},
    {"NinetySevenSections", [] { return WithSections(97); }, LayoutFault::TooManySections},
    {"SectionCountPastEnd", [] { return PeImage::Normal().NumberOfSections(0xFFFF).Build(); },
     LayoutFault::TooManySections},
    {"OptionalHeaderShorterThanItsFields", [] { return PeImage::Normal().SizeOfOptionalHeader(64).Build(); },
     LayoutFault::OptionalHeaderTooShort},
    {"OptionalHeaderShorterThanItsDirectories", [] { return PeImage::Normal().SizeOfOptionalHeader(96 + 8).Build(); },
     LayoutFault::OptionalHeaderTooShort},
    {"SizeOfHeadersPastEnd", [] { return Patched(PeImage::Normal().Build(), Optional + 60, 0x100000); },
     LayoutFault::SizeOfHeadersPastEnd},
    {"SectionTablePastSizeOfHeaders", [] { return Patched(PeImage::Normal().Build(), Optional + 60, 0x100); },
     LayoutFault::HeadersPastSizeOfHeaders},
    // A damaged section, counted from 0.
    {"RawDataInsideTheHeaders", [] { return WithSecond([](Section& b) { b.pointerToRawData = 0x100; }); },
     LayoutFault::RawDataInHeaders, 1},
    {"CutByOneByte", [] { return CutByOneByte(PeImage::Normal().PadLastSection(false).Build()); },
     LayoutFault::CutShort},
    {"RawDataPastEnd", [] { return WithSecond([](Section& b) { b.pointerToRawData = 0x100000; }); },
     LayoutFault::RawDataPastEnd, 1},
    {"AddressInsideTheHeaders", [] { return WithSecond([](Section& b) { b.virtualAddress = 0x100; }); },
     LayoutFault::AddressInHeaders, 1},
    {"AddressesPastSizeOfImage", [] { return Patched(PeImage::Normal().Build(), Optional + 56, 0x1000); },
     LayoutFault::AddressPastImage},
    {"AddressesBeyond32Bits", [] { return WithSecond([](Section& b) { b.virtualAddress = 0xFFFFFF00u; }); },
     LayoutFault::AddressPastImage, 1},
    {"RawDataOfAnother", [] { return WithSecond([](Section& b) { b.pointerToRawData = 0x200; }); },
     LayoutFault::SectionsShareBytes, 1, 0},
    {"RawDataReachingIntoTheNext", [] { return WithSecond([](Section& b) { b.sizeOfRawData = 0x400; }); },
     LayoutFault::SectionsShareBytes, 2, 1},
    {"AddressOfAnother", [] { return WithSecond([](Section& b) { b.virtualAddress = 0x1000; }); },
     LayoutFault::SectionsShareAddresses, 1, 0},
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FirstFault) {
    const Bytes image = GetParam().image();
    const pe32::LayoutCheck check = pe32::CheckLayout(ByteView(image.data(), image.size()));
    EXPECT_EQ(static_cast<int>(check.fault), static_cast<int>(GetParam().fault));
    EXPECT_EQ(check.section, GetParam().section);
    EXPECT_EQ(check.otherSection, GetParam().otherSection);
}

INSTANTIATE_TEST_SUITE_P(Images, Layout, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Layout, TellsAFileOfNoPe32ImageFromADamagedOne) {
    for (const LayoutFault fault : {LayoutFault::NoMz, LayoutFault::DosHeaderCut, LayoutFault::LfanewPastEnd,
                                    LayoutFault::NoPeSignature, LayoutFault::NotPe32Magic}) {
        pe32::LayoutCheck check;
        check.fault = fault;
        EXPECT_FALSE(check.IsPe32()) << static_cast<int>(fault);
    }
    for (const LayoutFault fault : {LayoutFault::None, LayoutFault::HeadersPastEnd, LayoutFault::CutShort,
                                    LayoutFault::SectionsShareAddresses}) {
        pe32::LayoutCheck check;
        check.fault = fault;
        EXPECT_TRUE(check.IsPe32()) << static_cast<int>(fault);
    }
}

}  // namespace
