#include "ToolHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolResult RunTool(const fs::path& folder, const std::vector<std::string>& args, const std::string& shellPrefix,
                   const std::string& launcher) {
    // The captured streams live outside `folder`, whose entries the tests count.
    const fs::path capture = fs::path(folder.string() + ".capture");
    fs::create_directories(capture);
    std::string command = "cd " + ShellQuoted(folder.string()) + " && " + shellPrefix + " exec " + launcher + " " +
                          ShellQuoted(PREPARE_INSTALLER_TOOL);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    command += " >" + ShellQuoted((capture / "out").string()) + " 2>" + ShellQuoted((capture / "err").string());
    const int status = std::system(command.c_str());
    ToolResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(capture / "out");
    result.err = ReadText(capture / "err");
    fs::remove_all(capture);
    return result;
}

std::string UnprivilegedLauncher() {
    return ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups --" : "";
}

fs::path InstallerExe() { return fs::path(INSTALLER_WIN32_TREE) / "installer.exe"; }
fs::path FixtureNT() { return fs::path(INSTALLER_WIN32_TREE) / "fixtures/nt/in_demo.dll"; }
fs::path Fixture9x() { return fs::path(INSTALLER_WIN32_TREE) / "fixtures/9x/in_demo.dll"; }
fs::path FixtureImporting(const std::string& name) {
    return fs::path(INSTALLER_WIN32_TREE) / "fixtures/imports" / (name + ".dll");
}

fs::path PrepareSample(const ScratchFolder& folder) {
    const fs::path out = folder / "prepared.exe";
    const ToolResult run = RunTool(folder.Path(), {"--nt", FixtureNT().string(), "--9x", Fixture9x().string(), "-o",
                                                   out.string(), InstallerExe().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
}

Bytes Utf16(const std::string& ascii) { return Utf16(std::u16string(ascii.begin(), ascii.end())); }

Bytes Utf16(const std::u16string& units) {
    Bytes bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

bool ReplaceOnce(Bytes& bytes, const Bytes& from, const Bytes& to) {
    if (from.size() != to.size()) return false;
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    if (at == bytes.end() || std::search(at + 1, bytes.end(), from.begin(), from.end()) != bytes.end()) return false;
    std::copy(to.begin(), to.end(), at);
    return true;
}

void SetOptionalHeaderMagic(Bytes& image, std::uint16_t magic) {
    const std::size_t lfanew = image.at(60) | image.at(61) << 8 | image.at(62) << 16 | image.at(63) << 24;
    image.at(lfanew + 24) = static_cast<std::uint8_t>(magic);
    image.at(lfanew + 25) = static_cast<std::uint8_t>(magic >> 8);
}

bool SetProductVersionMinor(Bytes& image, std::uint16_t minor) {
    const Bytes signature = {0xBD, 0x04, 0xEF, 0xFE};  // VS_FIXEDFILEINFO.dwSignature
    auto at = std::search(image.begin(), image.end(), signature.begin(), signature.end());
    if (at == image.end() || image.end() - at < 24) return false;
    at[16] = static_cast<std::uint8_t>(minor);
    at[17] = static_cast<std::uint8_t>(minor >> 8);
    return true;
}

std::map<std::string, std::string> ParseReport(const std::string& out) {
    std::map<std::string, std::string> report;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) return {};
        const std::string line = out.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || report.count(line.substr(0, colon))) return {};
        report[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 1;
    }
    return report;
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
