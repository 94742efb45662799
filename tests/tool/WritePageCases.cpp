// write-page-cases FOLDER: for the page's tests (tests/web), the inputs of
// every row of preparing's tables of refusals and warnings (PrepareCases.h)
// that changes nothing but the bytes of the files given, a folder for each
// row, and FOLDER/cases.json listing them:
//   {"kind": "prepare", "name": ..., "says": [...], "refused": true|false}
//     the row changed the builds: ROW/nt.dll and ROW/9x.dll, for the page's
//     NT and 9x inputs; "refused" tells a refusal from a warning;
//   {"kind": "inspect", "name": ...}
//     the row changed the installer: ROW/installer.exe, which the page can
//     only inspect, since it carries an installer of its own; what preparing
//     says of it is not what --inspect says.
// Rows about the file system, the report's destination, a locale or one
// build alone are the tool's own business and left out.
#include "PrepareCases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

namespace {

std::string JsonText(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[(c >> 4) & 0xF];
            json += hex[c & 0xF];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonList(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) json += (i == 0 ? "" : ", ") + JsonText(texts[i]);
    return json + "]";
}

enum class Changed { Nothing, Builds, Installer, More };

// What the row changed: only the bytes of the builds, only those of the
// installer, or more than bytes (names, kinds of file, other files, options).
Changed WhatChanged(const PrepareInputs& in, const PrepareInputs& untouched) {
    if (in.out != in.folder / "out.exe" || in.strict) return Changed::More;
    if (in.folder.Entries() != std::vector<std::string>{"9x.dll", "installer.exe", "nt.dll"}) return Changed::More;
    for (const fs::path& file : {in.installer, in.nt, in.win9x})
        if (fs::is_symlink(file) || !fs::is_regular_file(file)) return Changed::More;
    const bool installer = ReadBytes(in.installer) != ReadBytes(untouched.installer);
    const bool builds = ReadBytes(in.nt) != ReadBytes(untouched.nt) || ReadBytes(in.win9x) != ReadBytes(untouched.win9x);
    if (installer && builds) return Changed::More;
    return installer ? Changed::Installer : builds ? Changed::Builds : Changed::Nothing;
}

struct Row {
    const char* name;
    const std::function<void(PrepareInputs&)>& change;
    const std::vector<std::string>& says;
    bool refused;
};

// Writes the row's inputs under `folder` and gives its line of cases.json,
// or nothing for a row that is not the page's.
std::string WriteRow(const fs::path& folder, const Row& row, const PrepareInputs& untouched) {
    // Outside a test, gtest keeps what the change's assertions found in its
    // results of no test: a row that skipped (a device node without root's
    // rights) is left out, one that failed fails the run in main.
    const testing::TestResult& results = testing::UnitTest::GetInstance()->ad_hoc_test_result();
    const int before = results.total_part_count();
    PrepareInputs in;
    row.change(in);
    for (int i = before; i < results.total_part_count(); ++i)
        if (!results.GetTestPartResult(i).passed()) return "";
    const Changed changed = WhatChanged(in, untouched);
    if (changed != Changed::Builds && changed != Changed::Installer) return "";
    const fs::path rowFolder = folder / row.name;
    fs::create_directories(rowFolder);
    const std::string name = "  {\"name\": " + JsonText(row.name);
    if (changed == Changed::Builds) {
        fs::copy_file(in.nt, rowFolder / "nt.dll");
        fs::copy_file(in.win9x, rowFolder / "9x.dll");
        return name + ", \"kind\": \"prepare\", \"refused\": " + (row.refused ? "true" : "false") +
               ", \"says\": " + JsonList(row.says) + "}";
    }
    fs::copy_file(in.installer, rowFolder / "installer.exe");
    return name + ", \"kind\": \"inspect\"}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write-page-cases FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    fs::remove_all(folder);
    fs::create_directories(folder);
    const PrepareInputs untouched;
    std::vector<std::string> lines;
    for (const Refusal& row : PrepareRefusals()) {
        if (row.builds != Builds::Both || row.report != ReportTo::Capture || std::string(row.locale) != "en_US.UTF-8")
            continue;
        lines.push_back(WriteRow(folder, {row.name, row.spoil, row.says, true}, untouched));
    }
    for (const Warning& row : PrepareWarnings())
        lines.push_back(WriteRow(folder, {row.name, row.change, row.says, false}, untouched));
    // A row whose change failed has said so above, through gtest's printer.
    if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) return 1;
    std::ofstream json(folder / "cases.json");
    json << "[\n";
    bool first = true;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        json << (first ? "" : ",\n") << line;
        first = false;
    }
    json << "\n]\n";
    json.close();
    return json ? 0 : 1;
}
