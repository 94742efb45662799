// The tool on real volumes: a disk that fills up while the output is written,
// and a folder on a read-only volume. tests/harness/with-volumes.sh mounts
// them (as root) and names them in the environment.
#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ToolOnVolume : public ::testing::Test {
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
};

TEST_F(ToolOnVolume, FullDiskGivesOneLineAndNoPartialOutput) {
    const fs::path full = Volume("TEST_FULL_VOLUME");
    if (full.empty()) GTEST_SKIP() << m_skipReason;
    const ToolResult run = RunTool(m_inputs.Path(), ArgsWritingTo(full / "out.exe"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(full)) << "the temporary file must be gone";
}

TEST_F(ToolOnVolume, ReadOnlyFolderGivesOneLineAndNoOutput) {
    const fs::path locked = Volume("TEST_READONLY_VOLUME");
    if (locked.empty()) GTEST_SKIP() << m_skipReason;
    const ToolResult run = RunTool(m_inputs.Path(), ArgsWritingTo(locked / "out.exe"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
