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

void SetOptionalHeaderMagic(Bytes& image, std::uint16_t magic) { PutU16(image, NtHeadersAt(image) + 24, magic); }

void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    for (int i = 0; i < 2; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t U32At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16) |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

std::size_t NtHeadersAt(const Bytes& image) { return U32At(image, 60); }
void SetLfanew(Bytes& image, std::uint32_t offset) { PutU32(image, 60, offset); }
void SetNumberOfSections(Bytes& image, std::uint16_t count) { PutU16(image, NtHeadersAt(image) + 6, count); }
void SetSizeOfOptionalHeader(Bytes& image, std::uint16_t size) { PutU16(image, NtHeadersAt(image) + 20, size); }
void SetSizeOfHeaders(Bytes& image, std::uint32_t size) { PutU32(image, NtHeadersAt(image) + 24 + 60, size); }

namespace {

// The file offset of the one section header named `name`; 0 and a test
// failure when there is none.
std::size_t SectionHeaderAt(const Bytes& image, const std::string& name) {
    const std::size_t nt = NtHeadersAt(image);
    const std::size_t count = image.at(nt + 6) | image.at(nt + 7) << 8;
    const std::size_t table = nt + 24 + (image.at(nt + 20) | image.at(nt + 21) << 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = table + 40 * i;
        std::string field(image.begin() + header, image.begin() + header + 8);
        if (field.substr(0, field.find('\0')) == name) return header;
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

}  // namespace

std::uint32_t SectionFieldOf(const Bytes& image, const std::string& section, SectionField field) {
    return U32At(image, SectionHeaderAt(image, section) + static_cast<std::size_t>(field));
}

void SetSectionField(Bytes& image, const std::string& section, SectionField field, std::uint32_t value) {
    PutU32(image, SectionHeaderAt(image, section) + static_cast<std::size_t>(field), value);
}

void RenameSection(Bytes& image, const std::string& from, const std::string& to) {
    const std::size_t header = SectionHeaderAt(image, from);
    for (std::size_t i = 0; i < 8; ++i) image.at(header + i) = i < to.size() ? static_cast<std::uint8_t>(to[i]) : 0;
}

void CutEnd(Bytes& bytes, std::size_t count) { bytes.resize(bytes.size() - count); }

void PutSlotsAtOneOffset(Bytes& installer) {
    SetSectionField(installer, ".slot9x", SectionField::PointerToRawData,
                    SectionFieldOf(installer, ".slotnt", SectionField::PointerToRawData));
}

void PutNTSlotInsideTheHeaders(Bytes& installer) {
    SetSectionField(installer, ".slotnt", SectionField::PointerToRawData, 0x200);
}

void ChangeFile(const fs::path& file, const std::function<void(Bytes&)>& change) {
    Bytes bytes = ReadBytes(file);
    change(bytes);
    WriteBytes(file, bytes);
}

fs::path ChangedCopy(const ScratchFolder& folder, const fs::path& file, const std::string& name,
                     const std::function<void(Bytes&)>& change) {
    const fs::path copy = folder / name;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    ChangeFile(copy, change);
    return copy;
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
