// The tool on real volumes: a disk that fills up while an output is written,
// and a folder on a read-only volume, for the prepared installer and for the
// second of two extracted builds (the first, elsewhere, must stay as it was).
// tests/harness/with-volumes.sh mounts them (as root) and names them in the
// environment.
#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/statvfs.h>

namespace {

enum class Writes { PreparedInstaller, SecondExtractedBuild };

struct OnVolume {
    const char* name;
    const char* volume;  // the variable naming the mount point
    Writes writes;
    Builds builds = Builds::Both;
};

// Fills a volume but for `room` bytes, until the end of the scope.
class Filler {
public:
    Filler(const fs::path& volume, std::uint64_t room) : m_path(volume / "filler") {
        struct statvfs info {};
        if (::statvfs(volume.c_str(), &info) != 0) return;
        const std::uint64_t free = std::uint64_t{info.f_bavail} * info.f_frsize;
        if (free > room) WriteBytes(m_path, Bytes(static_cast<std::size_t>(free - room), 0));
    }
    ~Filler() {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

private:
    fs::path m_path;
};

class ToolOnVolume : public testing::TestWithParam<OnBuild<OnVolume>> {
protected:
    // The mount point named by `variable`, or a skip saying why there is none.
    fs::path Volume(const char* variable) {
        if (const char* reason = std::getenv("TEST_VOLUMES_UNAVAILABLE")) {
            m_skipReason = std::string("needs root to mount a tmpfs: ") + reason;
            return {};
        }
        const char* path = std::getenv(variable);
        if (!path) m_skipReason = std::string("run through with-volumes.sh (") + variable + " not set)";
        return path ? fs::path(path) : fs::path();
    }
    std::string m_skipReason;

    ScratchFolder m_inputs;
    std::vector<std::string> ArgsWritingTo(const fs::path& out) {
        fs::copy_file(InstallerExe(), m_inputs / "installer.exe");
        return {"--nt", FixtureNT().string(), "--9x", Fixture9x().string(), "-o", out.string(),
                (m_inputs / "installer.exe").string()};
    }
    std::vector<std::string> ArgsExtractingTo(const fs::path& second) {
        const fs::path prepared = PrepareSample(m_inputs);
        WriteBytes(m_inputs / "keep.dll", {'o', 'l', 'd'});
        return {"--extract-nt", (m_inputs / "keep.dll").string(), "--extract-9x", second.string(), prepared.string()};
    }
};

TEST_P(ToolOnVolume, GivesOneLineAndLeavesEveryOutputAsItWas) {
    const OnVolume& row = GetParam().row;
    const fs::path volume = Volume(row.volume);
    if (volume.empty()) GTEST_SKIP() << m_skipReason;
    const bool extracting = row.writes == Writes::SecondExtractedBuild;
    const std::vector<std::string> args =
        extracting ? ArgsExtractingTo(volume / "9x.dll") : ArgsWritingTo(volume / "out.exe");
    const std::vector<std::string> inputsBefore = FolderState(m_inputs.Path());
    // The sample's builds are small: the full volume keeps less room than one.
    const Filler filler(volume, extracting && std::string(row.volume) == "TEST_FULL_VOLUME" ? 8192 : UINT64_MAX);
    const std::vector<std::string> volumeBefore = FolderState(volume);
    RunOptions options;
    options.build = GetParam().build;

    const ToolResult run = RunTool(m_inputs.Path(), args, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(FolderState(volume) == volumeBefore) << "the temporary file must be gone";
    EXPECT_TRUE(FolderState(m_inputs.Path()) == inputsBefore) << "the first output must stay as it was";
}

const OnVolume volumeCases[] = {
    {"FullDisk", "TEST_FULL_VOLUME", Writes::PreparedInstaller},
    {"ReadOnlyFolder", "TEST_READONLY_VOLUME", Writes::PreparedInstaller},
    {"SecondOutputOnAFullDisk", "TEST_FULL_VOLUME", Writes::SecondExtractedBuild},
    {"SecondOutputInAReadOnlyFolder", "TEST_READONLY_VOLUME", Writes::SecondExtractedBuild},
};

INSTANTIATE_TEST_SUITE_P(Linux, ToolOnVolume, testing::ValuesIn(RowsFor(ToolBuild::Linux, volumeCases)), RowName());
INSTANTIATE_TEST_SUITE_P(Windows, ToolOnVolume, testing::ValuesIn(RowsFor(ToolBuild::Windows, volumeCases)),
                         RowName());

}  // namespace
