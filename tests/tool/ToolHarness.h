// Running the built prepare-installer on real files, and making the variant
// files the tests feed it.
#pragma once

#include "HostFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The text quoted for the shell.
std::string ShellQuoted(const std::string& text);

// Runs the tool with `args` in `folder`. `shellPrefix` runs first in the same
// shell (for example a resource limit); `launcher` starts the tool (for
// example as another user).
ToolResult RunTool(const fs::path& folder, const std::vector<std::string>& args, const std::string& shellPrefix = "",
                   const std::string& launcher = "");

// Root reads and writes whatever it likes, so a case about permissions runs
// the tool as the unprivileged user "nobody" instead: the launcher for that,
// or empty when this process is not root and lacks the permissions itself.
std::string UnprivilegedLauncher();

// The files of the Windows build tree that the tests use.
fs::path InstallerExe();
fs::path FixtureNT();
fs::path Fixture9x();
// The sample plug-in's builds that import DLLs beyond Windows' own
// (tests/fixtures/import-plugins): "runtime-dlls", "api-set".
fs::path FixtureImporting(const std::string& name);

// Prepares the real installer with the sample plug-in into `folder`
// ("prepared.exe"); a failed run is a test failure.
fs::path PrepareSample(const ScratchFolder& folder);

// The UTF-16LE bytes of a text, without a terminator.
Bytes Utf16(const std::string& ascii);
Bytes Utf16(const std::u16string& units);

// Replaces the one occurrence of `from` by `to` (same length); false when
// `from` occurs other than exactly once.
bool ReplaceOnce(Bytes& bytes, const Bytes& from, const Bytes& to);

// Sets the PE optional header's magic number (0x10B PE32, 0x20B PE32+).
void SetOptionalHeaderMagic(Bytes& image, std::uint16_t magic);

// Sets the low half of dwProductVersionMS in the fixed file information,
// which is the second number of the version text.
bool SetProductVersionMinor(Bytes& image, std::uint16_t minor);

// The key: value lines of an --inspect report; an empty map when any line
// does not have that form.
std::map<std::string, std::string> ParseReport(const std::string& out);

// Count of line breaks in a text.
int LineCount(const std::string& text);
