// prepare-installer --nt --9x -o: the real tool on the real installer and the
// sample plug-in's two builds; and the command line of every mode.
#include "ToolHarness.h"

#include "payload/PayloadSlot.h"
#include "payload/SlotLocator.h"
#include "tools/prepare-installer/PeChecksum.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Inputs copied into a scratch folder, so each case can change its own.
struct Inputs {
    ScratchFolder folder;
    fs::path installer = folder / "installer.exe";
    fs::path nt = folder / "nt.dll";
    fs::path win9x = folder / "9x.dll";
    fs::path out = folder / "out.exe";
    bool strict = false;  // --strict

    RunOptions options;  // the build, and how it is run

    Inputs() {
        fs::copy_file(InstallerExe(), installer);
        fs::copy_file(FixtureNT(), nt);
        fs::copy_file(Fixture9x(), win9x);
    }
    std::vector<std::string> Args() const {
        std::vector<std::string> args = {"--nt", nt.string(), "--9x", win9x.string(), "-o", out.string(),
                                         installer.string()};
        if (strict) args.insert(args.begin(), "--strict");
        return args;
    }
    ToolResult Run() const { return RunTool(folder.Path(), Args(), options); }
    ToolResult Run(const std::string& shellPrefix) const {
        RunOptions withPrefix = options;
        withPrefix.shellPrefix = shellPrefix;
        return RunTool(folder.Path(), Args(), withPrefix);
    }
    // As a user without root's rights, who may still use the inputs.
    ToolResult RunUnprivileged(const std::string& launcher) const {
        fs::permissions(folder.Path(), fs::perms::all);
        return RunTool(folder.Path(), Args(), "", launcher);
    }
};

void ExpectSlotHolds(const Bytes& file, std::size_t offset, const Bytes& image) {
    ByteView record;
    ASSERT_TRUE(ViewOf(file).Slice(offset, PayloadSlotSize, record));
    const SlotContents slot = ReadSlot(record);
    EXPECT_TRUE(slot.IsPrepared());
    ASSERT_EQ(slot.length, image.size());
    const Bytes held(file.begin() + offset + 4, file.begin() + offset + 4 + image.size());
    EXPECT_EQ(held, image);
    const auto tail = file.begin() + offset + 4 + image.size();
    EXPECT_TRUE(std::all_of(tail, file.begin() + offset + PayloadSlotSize, [](std::uint8_t b) { return b == 0; }))
        << "the area after the image must be zeros";
}

TEST(Prepare, FillsBothSlotsAndChangesNothingElse) {
    Inputs in;
    const Bytes installerBefore = ReadBytes(in.installer);
    const ToolResult run = in.Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no warning for two builds of one plug-in";
    for (const char* line : {"display-title: Demo Plugin v1.23\n", "base-name: demo\n",
                             "Winamp 2/5 on NT: in_demo.dll\n", "Winamp 2/5 on 9x: in_demo9x.dll\n",
                             "Winamp 3 on NT: cnv_demo.wac\n", "Winamp 3 on 9x: cnv_demo9x.wac\n",
                             "XMPlay on NT: xmp-demo.dll\n", "XMPlay on 9x: xmp-demo9x.dll\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << "missing: " << line << "in:\n" << run.out;

    EXPECT_EQ(ReadBytes(in.installer), installerBefore) << "the input installer must not change";
    EXPECT_EQ(in.folder.Entries(), (std::vector<std::string>{"9x.dll", "installer.exe", "nt.dll", "out.exe"}))
        << "no temporary file may stay behind";

    const Bytes out = ReadBytes(in.out);
    ASSERT_EQ(out.size(), installerBefore.size());
    InstallerSlots slots, slotsBefore;
    ASSERT_EQ(LocateSlots(ViewOf(out), slots), SlotLayoutError::None);
    ASSERT_EQ(LocateSlots(ViewOf(installerBefore), slotsBefore), SlotLayoutError::None);
    EXPECT_EQ(slots.offsetNT, slotsBefore.offsetNT);
    EXPECT_EQ(slots.offset9x, slotsBefore.offset9x);
    ExpectSlotHolds(out, slots.offsetNT, ReadBytes(in.nt));
    ExpectSlotHolds(out, slots.offset9x, ReadBytes(in.win9x));

    // Everything outside the two slot records and the PE checksum is the
    // input installer's.
    Bytes outside = out, outsideBefore = installerBefore;
    std::size_t checksumField = 0;
    ASSERT_TRUE(FindPeChecksumField(ViewOf(out), checksumField));
    for (std::size_t offset : {slots.offsetNT, slots.offset9x})
        for (Bytes* b : {&outside, &outsideBefore}) std::fill_n(b->begin() + offset, PayloadSlotSize, 0);
    for (Bytes* b : {&outside, &outsideBefore}) std::fill_n(b->begin() + checksumField, 4, 0);
    EXPECT_TRUE(outside == outsideBefore) << "bytes outside the slots changed";
}

TEST(Prepare, ReplacesAnExistingOutput) {
    Inputs in;
    WriteBytes(in.out, {'o', 'l', 'd'});
    const ToolResult run = in.Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(in.out).size(), ReadBytes(in.installer).size());
}

// One refusal: how to spoil the inputs, and what the one line must say; the
// builds it concerns, where the report goes, the Windows build's locale.
struct Refusal {
    const char* name;
    std::function<void(Inputs&)> spoil;
    std::vector<std::string> says;
    Builds builds = Builds::Both;
    ReportTo report = ReportTo::Capture;
    const char* locale = "en_US.UTF-8";
};

// A device node of one's own in place of a file: the full device's numbers.
void MakeFullDevice(const fs::path& path) {
    if (!CanMakeDeviceNodes()) GTEST_SKIP() << "only root may make a device node";
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << path;
}

Bytes Patched(const fs::path& file, const std::string& from, const std::string& to) {
    Bytes bytes = ReadBytes(file);
    if (!ReplaceOnce(bytes, Utf16(from), Utf16(to))) ADD_FAILURE() << from << " does not occur once in " << file;
    return bytes;
}

void PatchNT(Inputs& in, const std::string& from, const std::string& to) {
    WriteBytes(in.nt, Patched(in.nt, from, to));
}

void PadTo(const fs::path& file, std::size_t size) {
    Bytes bytes = ReadBytes(file);
    bytes.resize(size, 0);
    WriteBytes(file, bytes);
}

const Refusal refusals[] = {
    {"AlreadyPrepared",
     [](Inputs& in) {
         ASSERT_EQ(in.Run().exitCode, 0);
         fs::rename(in.out, in.installer);
     },
     {"already prepared"}},
    {"NotAnInstaller", [](Inputs& in) { fs::copy_file(in.nt, in.installer, fs::copy_options::overwrite_existing); },
     {"installer.exe", "not an installer of this project"}},
    // A file that is no PE32 image at all.
    {"InstallerIsPe32Plus",
     [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { SetOptionalHeaderMagic(b, 0x20B); }); },
     {"installer.exe is not an installer of this project, not even a PE32 image", "PE32+", "64-bit"}},
    {"InstallerLfanewPastTheEnd",
     [](Inputs& in) {
         ChangeFile(in.installer, [](Bytes& b) { SetLfanew(b, static_cast<std::uint32_t>(b.size() + 16)); });
     },
     {"not even a PE32 image", "e_lfanew"}},
    // A damaged installer: the one check of its layout, before anything else
    // reads it, names what is wrong.
    {"InstallerCutByOneByte", [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { CutEnd(b, 1); }); },
     {"installer.exe is damaged: it is cut short", "section 12 \".reloc\""}},
    {"InstallerCutBy4KiB", [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { CutEnd(b, 4096); }); },
     {"installer.exe is damaged: it is cut short", "section 11 \".rsrc\""}},
    {"SlotsAtOneOffset", [](Inputs& in) { ChangeFile(in.installer, PutSlotsAtOneOffset); },
     {"installer.exe is damaged: ", "sections 4 \".slotnt\" and 5 \".slot9x\" overlap"}},
    {"9xSlotInsideTheNTSlot",
     [](Inputs& in) {
         ChangeFile(in.installer, [](Bytes& b) {
             SetSectionField(b, ".slot9x", SectionField::PointerToRawData,
                             SectionFieldOf(b, ".slotnt", SectionField::PointerToRawData) + 0x200);
         });
     },
     {"is damaged: ", "\".slotnt\" and 5 \".slot9x\" overlap"}},
    {"SlotInsideTheHeaders", [](Inputs& in) { ChangeFile(in.installer, PutNTSlotInsideTheHeaders); },
     {"is damaged: ", "section 4 \".slotnt\"", "inside the headers"}},
    {"SlotsAtOneAddress",
     [](Inputs& in) {
         ChangeFile(in.installer, [](Bytes& b) {
             SetSectionField(b, ".slot9x", SectionField::VirtualAddress,
                             SectionFieldOf(b, ".slotnt", SectionField::VirtualAddress));
         });
     },
     {"is damaged: ", "overlap in memory"}},
    {"SectionPastTheImage",
     [](Inputs& in) {
         ChangeFile(in.installer, [](Bytes& b) { SetSectionField(b, ".reloc", SectionField::VirtualSize, 0x100000); });
     },
     {"is damaged: ", "\".reloc\"", "past the end of the image (SizeOfImage"}},
    {"SectionDataPastTheEnd",
     [](Inputs& in) {
         ChangeFile(in.installer,
                    [](Bytes& b) { SetSectionField(b, ".rsrc", SectionField::PointerToRawData, 0x7FFFFE00); });
     },
     {"is damaged: ", "\".rsrc\" begins at byte 2147483136, but the file has only"}},
    {"SectionCount65535", [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { SetNumberOfSections(b, 65535); }); },
     {"is damaged: ", "65535 sections", "96"}},
    {"OptionalHeaderTooShort",
     [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { SetSizeOfOptionalHeader(b, 64); }); },
     {"is damaged: ", "optional header of 64 bytes"}},
    {"HeadersPastSizeOfHeaders", [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { SetSizeOfHeaders(b, 0x200); }); },
     {"is damaged: ", "past its SizeOfHeaders (512)"}},
    {"NTSlotSectionOnly",
     [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { RenameSection(b, ".slot9x", ".slot9y"); }); },
     {"is damaged: ", "\".slotnt\"", "no \".slot9x\" section"}},
    {"SlotSectionTwice",
     [](Inputs& in) { ChangeFile(in.installer, [](Bytes& b) { RenameSection(b, ".slot9x", ".slotnt"); }); },
     {"is damaged: ", "sections 4 \".slotnt\" and 5 \".slotnt\""}},
    {"SlotSectionTooSmallInMemory",
     [](Inputs& in) {
         ChangeFile(in.installer, [](Bytes& b) { SetSectionField(b, ".slotnt", SectionField::VirtualSize, 0x1000); });
     },
     {"is damaged: ", "too small for a payload slot", "4096 in memory"}},
    // Damaged images are refused alike, naming the image.
    {"NTImageCut", [](Inputs& in) { ChangeFile(in.nt, [](Bytes& b) { CutEnd(b, 1); }); },
     {"nt.dll is damaged: it is cut short"}},
    {"9xImageCut", [](Inputs& in) { ChangeFile(in.win9x, [](Bytes& b) { CutEnd(b, 1); }); },
     {"9x.dll is damaged: it is cut short"}},
    {"OversizedNT", [](Inputs& in) { PadTo(in.nt, PayloadCapacity + 1); }, {"nt.dll", "524289", "524288"}},
    {"Oversized9x", [](Inputs& in) { PadTo(in.win9x, PayloadCapacity + 1); }, {"9x.dll", "524289", "524288"}},
    {"EmptyNT", [](Inputs& in) { WriteBytes(in.nt, {}); }, {"nt.dll", "empty", "0 bytes", "524288"}},
    {"Empty9x", [](Inputs& in) { WriteBytes(in.win9x, {}); }, {"9x.dll", "empty", "0 bytes", "524288"}},
    {"NTWithoutMZ",
     [](Inputs& in) {
         Bytes b = ReadBytes(in.nt);
         b[0] = 'X';
         WriteBytes(in.nt, b);
     },
     {"nt.dll", "\"MZ\""}},
    {"9xNotPE32",
     [](Inputs& in) {
         Bytes b = ReadBytes(in.win9x);
         SetOptionalHeaderMagic(b, 0x20B);
         WriteBytes(in.win9x, b);
     },
     {"9x.dll", "not a PE32 image", "PE32+"}},
    {"NTNotPE32",
     [](Inputs& in) {
         Bytes b = ReadBytes(in.nt);
         SetOptionalHeaderMagic(b, 0x20B);
         WriteBytes(in.nt, b);
     },
     {"nt.dll", "\"Version info failed\"", "not a PE32 image"}},
    {"NTWithoutOriginalFilename", [](Inputs& in) { PatchNT(in, "OriginalFilename", "OriginalFilenamf"); },
     {"nt.dll", "\"Version info failed\"", "no \"OriginalFilename\""}},
    {"NTWithoutProductName", [](Inputs& in) { PatchNT(in, "ProductName", "ProductNamf"); },
     {"\"Version info failed\"", "no \"ProductName\""}},
    {"NTWithoutVersion", [](Inputs& in) { PatchNT(in, "VS_VERSION_INFO", "VS_VERSION_INFP"); },
     {"\"Version info failed\"", "no product version"}},
    {"NTNameWithoutPrefix", [](Inputs& in) { PatchNT(in, "in_demo.dll", "im_demo.dll"); },
     {"\"Original filename failed\"", "\"im_demo.dll\"", "does not begin with \"in_\""}},
    {"NTNameWithoutSuffix", [](Inputs& in) { PatchNT(in, "in_demo.dll", "in_demo.dlx"); },
     {"\"Original filename failed\"", "\"in_demo.dlx\"", "does not end with \".dll\""}},
    {"OutputIsTheInstallerByAnotherName", [](Inputs& in) { fs::create_hard_link(in.installer, in.out); },
     {"same file", "installer"}},
    {"OutputIsTheNTImage", [](Inputs& in) { fs::create_symlink(in.nt, in.out); }, {"same file", "NT image"}},
    {"InputIsAFolder",
     [](Inputs& in) {
         fs::remove(in.nt);
         fs::create_directory(in.nt);
     },
     {"nt.dll", "folder"}},
    {"MissingInput", [](Inputs& in) { fs::remove(in.win9x); }, {"cannot read", "9x.dll"}},
    {"MissingOutputFolder", [](Inputs& in) { in.out = in.folder / "no-such-folder" / "out.exe"; },
     {"cannot write", "no-such-folder"}},
    // The name, and the system's reason, in UTF-8 whatever the code page.
    {"MissingOutputFolderNamedInJapanese", [](Inputs& in) { in.out = in.folder / "no-such-folder" / "\u8868.exe"; },
     {"cannot write", "no-such-folder/\u8868.exe: "}, Builds::Both, ReportTo::Capture, "ja_JP.UTF-8"},
    // An output that exists must be a regular file: the node stays what it was.
    {"OutputIsANamedPipe", [](Inputs& in) { ASSERT_EQ(::mkfifo(in.out.c_str(), 0644), 0); },
     {"out.exe is a", "pipe, not a file the tool may replace"}},
    {"OutputIsADeviceNode", [](Inputs& in) { MakeFullDevice(in.out); },
     {"out.exe is a device, not a file the tool may replace"}},
    {"OutputIsAFolder", [](Inputs& in) { fs::create_directory(in.out); },
     {"out.exe is a folder, not a file the tool may replace"}},
    // Wine shows a Windows program no link that leads nowhere.
    {"OutputIsALinkToNothing", [](Inputs& in) { fs::create_symlink("nowhere.exe", in.out); },
     {"out.exe is a symbolic link to a file that does not exist"}, Builds::LinuxOnly},
    {"OutputIsTheInstallerThroughDotDot",
     [](Inputs& in) {
         fs::create_directory(in.folder / "sub");
         in.out = in.folder / "sub" / ".." / "installer.exe";
     },
     {"same file", "installer"}},
    {"OutputIsTheInstallerInOtherLetterCase", [](Inputs& in) { in.out = in.folder / "INSTALLER.EXE"; },
     {"same file", "installer"}, Builds::WindowsOnly},
    // Windows renames nothing over a read-only file, so the tool refuses it
    // before writing anything.
    {"ReadOnlyOutput",
     [](Inputs& in) {
         WriteBytes(in.out, {'o', 'l', 'd'});
         fs::permissions(in.out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     {"cannot write", "out.exe"}, Builds::WindowsOnly},
    // A report that cannot be written is a refusal: the output is not put in place.
    {"ReportToAFullDevice", [](Inputs&) {}, {"cannot write the report to standard output"}, Builds::Both,
     ReportTo::FullDevice},
    {"ReportToAPipeNobodyReads", [](Inputs&) {}, {"cannot write the report to standard output"}, Builds::Both,
     ReportTo::BrokenPipe},
    {"ReportWithoutStandardOutput", [](Inputs&) {}, {"cannot write the report to standard output"}, Builds::Both,
     ReportTo::ClosedStream},
};

class Refuses : public testing::TestWithParam<OnBuild<Refusal>> {};

TEST_P(Refuses, WithOneLineAndLeavesNoFile) {
    const Refusal& row = GetParam().row;
    if (row.report == ReportTo::FullDevice && !CanMakeDeviceNodes()) GTEST_SKIP() << "only root may make a device node";
    Inputs in;
    in.options.build = GetParam().build;
    in.options.locale = row.locale;
    row.spoil(in);
    if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) return;
    const std::vector<std::string> before = in.folder.Entries();
    const std::vector<std::string> stateBefore = FolderState(in.folder.Path());
    const Bytes installerBefore = ReadBytes(in.installer);

    in.options.report = row.report;
    const ToolResult run = in.Run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("prepare-installer: ", 0), 0u) << run.err;
    EXPECT_TRUE(IsUtf8(run.err)) << run.err;
    for (const std::string& part : row.says)
        EXPECT_NE(run.err.find(part), std::string::npos) << "\"" << part << "\" missing in: " << run.err;
    EXPECT_EQ(in.folder.Entries(), before) << "a refused run must leave no file behind";
    EXPECT_TRUE(FolderState(in.folder.Path()) == stateBefore) << "a refused run must change no file";
    EXPECT_EQ(ReadBytes(in.installer), installerBefore);
}

INSTANTIATE_TEST_SUITE_P(Prepare, Refuses, testing::ValuesIn(RowsFor(ToolBuild::Linux, refusals)), RowName());
INSTANTIATE_TEST_SUITE_P(PrepareOnWindows, Refuses, testing::ValuesIn(RowsFor(ToolBuild::Windows, refusals)),
                         RowName());

TEST(Prepare, FailedWriteLeavesAnExistingOutputAsItWas) {
    Inputs in;
    WriteBytes(in.out, {'o', 'l', 'd'});
    // A file size limit makes the write fail part-way, as a full disk would.
    const ToolResult run = in.Run("trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(in.out), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(in.folder.Entries(), (std::vector<std::string>{"9x.dll", "installer.exe", "nt.dll", "out.exe"}));
}

TEST(Prepare, RefusesAnUnwritableOutputFolder) {
    Inputs in;
    ScratchFolder locked;
    in.out = locked / "out.exe";
    fs::permissions(locked.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string launcher = UnprivilegedLauncher();
    if (launcher.empty() && ::access(locked.Path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write to any folder";
    const ToolResult run = in.RunUnprivileged(launcher);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(locked.Entries().empty());
}

TEST(Prepare, RefusesAnUnreadableImage) {
    Inputs in;
    fs::permissions(in.nt, fs::perms::none);
    const std::string launcher = UnprivilegedLauncher();
    if (launcher.empty() && ::access(in.nt.c_str(), R_OK) == 0) GTEST_SKIP() << "this user may read any file";
    const ToolResult run = in.RunUnprivileged(launcher);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(in.out));
}

// What preparing warns about and goes on, and what --strict refuses instead:
// how to change the inputs, what the one line names and what it must not.
struct Warning {
    const char* name;
    std::function<void(Inputs&)> change;
    std::vector<std::string> says;
    std::vector<std::string> never = {};
};

void Take(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); }

void Change9x(Inputs& in, const std::function<bool(Bytes&)>& change) {
    Bytes b = ReadBytes(in.win9x);
    ASSERT_TRUE(change(b));
    WriteBytes(in.win9x, b);
}

const std::vector<std::string> systemDlls = {"KERNEL32", "msvcrt"};

// Points the import directory entry at an RVA no section holds.
bool SpoilImportDirectory(Bytes& image) {
    if (image.size() < 64) return false;
    const std::size_t lfanew = image[60] | image[61] << 8 | image[62] << 16 | image[63] << 24;
    const std::size_t entry = lfanew + 24 + 96 + 1 * 8;
    if (entry + 4 > image.size()) return false;
    for (std::size_t i = 0; i < 4; ++i) image[entry + i] = i == 3 ? 0x7F : 0xF0;
    return true;
}

const Warning warnings[] = {
    // The 9x build is not read by the installer; a name or version other
    // than the NT build's most likely means the wrong file was given.
    {"OtherProduct",
     [](Inputs& in) { Change9x(in, [](Bytes& b) { return ReplaceOnce(b, Utf16("Demo Plugin"), Utf16("Demo Pluxin")); }); },
     {"9x.dll", "\"Demo Pluxin\"", "the NT image \"Demo Plugin\""}},
    {"OtherVersion", [](Inputs& in) { Change9x(in, [](Bytes& b) { return SetProductVersionMinor(b, 3); }); },
     {"9x.dll", "v1.33", "the NT image \"Demo Plugin\" v1.23"}},
    // The installer writes the plug-in file alone: a DLL it imports beyond
    // the system's own is not there unless the user has it.
    {"RuntimeDllsInThe9xBuild", [](Inputs& in) { Take(FixtureImporting("runtime-dlls"), in.win9x); },
     {"9x.dll imports libgcc_s_dw2-1.dll and libstdc++-6.dll, which are not part of Windows", "-static"},
     systemDlls},
    {"RuntimeDllsInTheNTBuild", [](Inputs& in) { Take(FixtureImporting("runtime-dlls"), in.nt); },
     {"nt.dll imports libgcc_s_dw2-1.dll and libstdc++-6.dll, which are not part of Windows:"}, systemDlls},
    {"ImportsUnreadable", [](Inputs& in) { Change9x(in, SpoilImportDirectory); },
     {"9x.dll: its import directory could not be read to its end"}},
    // Windows 98 and ME know no API sets.
    {"ApiSetInThe9xBuild", [](Inputs& in) { Take(FixtureImporting("api-set"), in.win9x); },
     {"9x.dll imports api-ms-win-crt-string-l1-1-0.dll, which is not part of Windows 98 and ME"}},
};

class Warns : public testing::TestWithParam<Warning> {};

void ExpectSays(const std::string& line, const Warning& warning) {
    for (const std::string& part : warning.says)
        EXPECT_NE(line.find(part), std::string::npos) << "\"" << part << "\" missing in: " << line;
    for (const std::string& part : warning.never)
        EXPECT_EQ(line.find(part), std::string::npos) << "\"" << part << "\" named in: " << line;
}

TEST_P(Warns, AndPrepares) {
    Inputs in;
    GetParam().change(in);
    if (testing::Test::HasFatalFailure()) return;
    const ToolResult run = in.Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("prepare-installer: warning: ", 0), 0u) << run.err;
    ExpectSays(run.err, GetParam());
    EXPECT_TRUE(fs::exists(in.out));
}

TEST_P(Warns, AndRefusesUnderStrict) {
    Inputs in;
    GetParam().change(in);
    if (testing::Test::HasFatalFailure()) return;
    in.strict = true;
    const std::vector<std::string> before = in.folder.Entries();
    const ToolResult run = in.Run();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("prepare-installer: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("refused under --strict"), std::string::npos) << run.err;
    ExpectSays(run.err, GetParam());
    EXPECT_EQ(in.folder.Entries(), before) << "a refused run must leave no file behind";
}

INSTANTIATE_TEST_SUITE_P(Prepare, Warns, testing::ValuesIn(warnings),
                         [](const testing::TestParamInfo<Warning>& info) { return std::string(info.param.name); });

// Inputs that draw no warning prepare under --strict as without it. An NT
// build may import an API set: its systems resolve them.
TEST(Prepare, StrictTakesWhatDrawsNoWarning) {
    for (const fs::path& nt : {FixtureNT(), FixtureImporting("api-set")}) {
        Inputs in;
        Take(nt, in.nt);
        in.strict = true;
        const ToolResult run = in.Run();
        EXPECT_EQ(run.exitCode, 0) << nt << ": " << run.err;
        EXPECT_EQ(run.err, "") << nt;
        EXPECT_TRUE(fs::exists(in.out)) << nt;
    }
}

// --help, and every command line the tool refuses as a usage error (exit 2):
// one line saying what is wrong, one pointing at --help, nothing written.
struct Usage {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // on stdout for exit code 0; on stderr after "prepare-installer: " otherwise
    Builds builds = Builds::Both;
};

class CommandLine : public testing::TestWithParam<OnBuild<Usage>> {};

TEST_P(CommandLine, ExitCode) {
    const Usage& c = GetParam().row;
    ScratchFolder folder;
    RunOptions options;
    options.build = GetParam().build;
    const ToolResult run = RunTool(folder.Path(), c.args, options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(run.out.rfind(c.says, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(LineCount(run.err), 2) << run.err;
        EXPECT_EQ(run.err.rfind("prepare-installer: " + std::string(c.says), 0), 0u) << run.err;
        EXPECT_NE(run.err.find("\nTry 'prepare-installer --help' for more information.\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("usage:"), std::string::npos) << "a usage error shows no usage: " << run.err;
    }
    EXPECT_TRUE(folder.Entries().empty());
}

std::vector<std::string> InspectWithCodePage(const char* codePage) {
    return {"--code-page", codePage, "--inspect", FixtureNT().string()};
}

const Usage usages[] = {
    {"Help", {"--help"}, 0, "usage: prepare-installer"},
    {"HelpShort", {"-h"}, 0, "usage: prepare-installer"},
    {"HelpBesideOtherOptions", {"--nt", "a.dll", "--help"}, 0, "usage: prepare-installer"},
    {"HelpSlashQuestionMark", {"/?"}, 0, "usage: prepare-installer", Builds::WindowsOnly},
    // On Linux "/?" is a file in the root: an installer without the rest.
    {"SlashQuestionMarkIsAFile", {"/?"}, 2, "--nt is missing", Builds::LinuxOnly},
    {"Version", {"--version"}, 0, "prepare-installer "},
    {"Nothing", {}, 2, "nothing to do"},
    {"NoOutput", {"--nt", "a.dll", "--9x", "b.dll", "i.exe"}, 2, "-o is missing"},
    {"NoInstaller", {"--nt", "a.dll", "--9x", "b.dll", "-o", "o.exe"}, 2, "the installer to prepare is missing"},
    {"OptionTwice", {"--nt", "a.dll", "--nt", "a.dll", "--9x", "b.dll", "-o", "o.exe", "i.exe"}, 2, "--nt given twice"},
    {"UnknownOption", {"--frobnicate"}, 2, "unknown option --frobnicate"},
    {"InspectWithMore", {"--inspect", "a.dll", "-o", "o.exe"}, 2, "--inspect takes one file and nothing else"},
    {"InspectWithoutFile", {"--inspect"}, 2, "--inspect needs a file name"},
    // A value after '=' is the value; options that take none refuse one.
    {"OptionTwiceOnceAfterEquals", {"--nt=a.dll", "--nt", "a.dll", "--9x", "b.dll", "-o", "o.exe", "i.exe"}, 2,
     "--nt given twice"},
    {"EmptyValueAfterEquals", {"--nt=", "--9x", "b.dll", "-o", "o.exe", "i.exe"}, 2, "--nt needs a file name"},
    {"HelpWithAValue", {"--help=all"}, 2, "--help takes no value"},
    {"VersionWithAValue", {"--version=2"}, 2, "--version takes no value"},
    {"UnknownOptionWithAValue", {"--frobnicate=1"}, 2, "unknown option --frobnicate"},
    {"ShortOptionWithEquals", {"-o=o.exe"}, 2, "unknown option -o=o.exe"},
    // Extracting takes an installer and nothing else, each option once.
    {"ExtractWithoutInstaller", {"--extract-nt", "a.dll"}, 2, "the installer to extract from is missing"},
    {"ExtractWhilePreparing", {"--extract-nt", "a.dll", "-o", "o.exe", "i.exe"}, 2,
     "--extract-nt and --extract-9x take an installer and nothing else"},
    {"ExtractWithCodePage", {"--extract-nt", "a.dll", "--code-page", "1252", "i.exe"}, 2,
     "--code-page goes with preparing or --inspect"},
    {"ExtractTwice", {"--extract-nt", "a.dll", "--extract-nt", "b.dll", "i.exe"}, 2, "--extract-nt given twice"},
    {"ExtractWithInspect", {"--inspect", "i.exe", "--extract-9x", "a.dll"}, 2,
     "--inspect takes one file and nothing else"},
    // --code-page takes a number, and only an ANSI code page of Windows.
    {"CodePageZero", InspectWithCodePage("0"), 2, "--code-page needs a code page number"},
    {"CodePageNotANumber", InspectWithCodePage("abc"), 2, "--code-page needs a code page number"},
    {"CodePageNotANumberAfterEquals", {"--code-page=abc", "--inspect", "a.dll"}, 2,
     "--code-page needs a code page number"},
    {"CodePageAbove16Bits", InspectWithCodePage("65536"), 2, "--code-page needs a code page number"},
    {"CodePageNegative", InspectWithCodePage("-1"), 2, "--code-page needs a code page number"},
    {"CodePageBeyondAnyInteger", InspectWithCodePage("99999999999"), 2, "--code-page needs a code page number"},
    {"CodePageOem437", InspectWithCodePage("437"), 2,
     "--code-page 437 is no ANSI code page of Windows; the installer meets only 874, 932, 936, 949, 950, 1250"},
    {"CodePageUtf8", InspectWithCodePage("65001"), 2, "--code-page 65001 is no ANSI code page"},
    {"CodePageUnknown", InspectWithCodePage("12345"), 2, "--code-page 12345 is no ANSI code page"},
    // --strict goes with preparing alone, once.
    {"StrictWithInspect", {"--strict", "--inspect", "a.dll"}, 2, "--strict goes with preparing"},
    {"StrictWithExtract", {"--strict", "--extract-nt", "a.dll", "i.exe"}, 2, "--strict goes with preparing"},
    {"StrictTwice", {"--strict", "--strict", "--nt", "a.dll", "--9x", "b.dll", "-o", "o.exe", "i.exe"}, 2,
     "--strict given twice"},
    {"StrictAlone", {"--strict"}, 2, "nothing to do"},
    {"StrictWithAValue", {"--strict=yes", "--nt", "a.dll", "--9x", "b.dll", "-o", "o.exe", "i.exe"}, 2, "--strict"},
};

INSTANTIATE_TEST_SUITE_P(Tool, CommandLine, testing::ValuesIn(RowsFor(ToolBuild::Linux, usages)), RowName());
INSTANTIATE_TEST_SUITE_P(ToolOnWindows, CommandLine, testing::ValuesIn(RowsFor(ToolBuild::Windows, usages)),
                         RowName());

}  // namespace
