// The tool's command line.
#pragma once

#include <string>

enum class Command { Help, Prepare, Inspect, Extract };

struct Options {
    Command command = Command::Help;
    std::string ntImage;      // --nt
    std::string image9x;      // --9x
    std::string output;       // -o
    std::string installer;    // the one operand of a prepare
    std::string inspectFile;  // --inspect
    std::string extractNT;    // --extract-nt
    std::string extract9x;    // --extract-9x
    unsigned codePage = 1252; // --code-page, for the names predicted
    bool strict = false;      // --strict: a warning of preparing is a refusal
};

// Throws UsageError for anything incomplete, repeated or unknown.
Options ParseCommandLine(int argc, const char* const* argv);

// The text --help prints.
const char* UsageText();
