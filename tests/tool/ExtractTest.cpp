// prepare-installer --extract-nt/--extract-9x: the builds a prepared
// installer carries, written back out. (The command lines it refuses stand
// with the others in PrepareTest.cpp.)
#include "ToolHarness.h"

#include "payload/PayloadSlot.h"
#include "payload/SlotLocator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Prepared {
    ScratchFolder folder;
    fs::path installer = PrepareSample(folder);
    ToolResult Extract(const std::vector<std::string>& options) const {
        std::vector<std::string> args = options;
        args.push_back(installer.string());
        return RunTool(folder.Path(), args);
    }
    // Changes the bytes of one slot record of the prepared file.
    void ChangeSlot(bool nt, const std::function<void(Bytes&, std::size_t)>& change) const {
        Bytes bytes = ReadBytes(installer);
        InstallerSlots slots;
        ASSERT_EQ(LocateSlots(ByteView(bytes.data(), bytes.size()), slots), SlotLayoutError::None);
        change(bytes, nt ? slots.offsetNT : slots.offset9x);
        WriteBytes(installer, bytes);
    }
};

TEST(Extract, WritesBothBuildsBackByteForByte) {
    Prepared p;
    WriteBytes(p.folder / "old-nt.dll", {'o', 'l', 'd'});
    const ToolResult run = p.Extract({"--extract-nt", "old-nt.dll", "--extract-9x", "9x.dll"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(p.folder / "old-nt.dll"), ReadBytes(FixtureNT()));
    EXPECT_EQ(ReadBytes(p.folder / "9x.dll"), ReadBytes(Fixture9x()));
    EXPECT_NE(run.out.find("old-nt.dll, " + std::to_string(fs::file_size(FixtureNT())) + " bytes"), std::string::npos)
        << run.out;
    EXPECT_EQ(p.folder.Entries(), (std::vector<std::string>{"9x.dll", "old-nt.dll", "prepared.exe"}))
        << "no temporary file may stay behind";
}

TEST(Extract, EitherBuildAlone) {
    for (const char* option : {"--extract-nt", "--extract-9x"}) {
        Prepared p;
        const ToolResult run = p.Extract({option, "one.dll"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadBytes(p.folder / "one.dll"),
                  ReadBytes(std::string(option) == "--extract-nt" ? FixtureNT() : Fixture9x()));
        EXPECT_EQ(p.folder.Entries(), (std::vector<std::string>{"one.dll", "prepared.exe"}));
    }
}

TEST(Extract, OnlyTheSlotAskedForMustBePrepared) {
    Prepared p;
    p.ChangeSlot(false, [](Bytes& b, std::size_t at) { std::copy_n(UnpreparedMarker, 4, b.begin() + at + 4); });
    EXPECT_EQ(p.Extract({"--extract-nt", "nt.dll"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(p.folder / "nt.dll"), ReadBytes(FixtureNT()));
}

struct Refusal {
    const char* name;
    std::function<void(const Prepared&)> spoil;
    std::vector<std::string> options;
    const char* says;
};

const Refusal refusals[] = {
    {"UnpreparedInstaller",
     [](const Prepared& p) { fs::copy_file(InstallerExe(), p.installer, fs::copy_options::overwrite_existing); },
     {"--extract-nt", "nt.dll"}, "not prepared"},
    {"OneOfTwoSlotsUnprepared",
     [](const Prepared& p) {
         p.ChangeSlot(false, [](Bytes& b, std::size_t at) { std::copy_n(UnpreparedMarker, 4, b.begin() + at + 4); });
     },
     {"--extract-nt", "nt.dll", "--extract-9x", "9x.dll"}, "9x slot"},
    {"LengthAboveCapacity",
     [](const Prepared& p) {
         p.ChangeSlot(true, [](Bytes& b, std::size_t at) { b[at + 2] = 0x08; });
     },
     {"--extract-nt", "nt.dll"}, "damaged"},
    {"LengthZero",
     [](const Prepared& p) { p.ChangeSlot(true, [](Bytes& b, std::size_t at) { std::fill_n(b.begin() + at, 4, 0); }); },
     {"--extract-nt", "nt.dll"}, "length 0"},
    {"NotAnInstaller",
     [](const Prepared& p) { fs::copy_file(FixtureNT(), p.installer, fs::copy_options::overwrite_existing); },
     {"--extract-nt", "nt.dll"}, "not an installer"},
    {"BothToOneFile", [](const Prepared&) {}, {"--extract-nt", "same.dll", "--extract-9x", "same.dll"}, "same file"},
    {"OntoTheInstaller", [](const Prepared&) {}, {"--extract-9x", "prepared.exe"}, "is the installer"},
};

class ExtractRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ExtractRefuses, WithOneLineAndWritesNothing) {
    Prepared p;
    GetParam().spoil(p);
    const Bytes installerBefore = ReadBytes(p.installer);
    const ToolResult run = p.Extract(GetParam().options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(p.folder.Entries(), (std::vector<std::string>{"prepared.exe"}));
    EXPECT_EQ(ReadBytes(p.installer), installerBefore);
}

INSTANTIATE_TEST_SUITE_P(Extract, ExtractRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
