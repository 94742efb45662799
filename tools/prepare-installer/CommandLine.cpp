#include "CommandLine.h"

#include "ToolError.h"

namespace {

void TakeValue(int argc, const char* const* argv, int& i, std::string& target) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw UsageError(option + " needs a file name");
    if (!target.empty()) throw UsageError(option + " given twice");
    target = argv[++i];
    if (target.empty()) throw UsageError(option + " needs a file name");
}

}  // namespace

Options ParseCommandLine(int argc, const char* const* argv) {
    Options options;
    bool help = false, operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
        } else if (!operandsOnly && (arg == "--help" || arg == "-h")) {
            help = true;
        } else if (!operandsOnly && arg == "--nt") {
            TakeValue(argc, argv, i, options.ntImage);
        } else if (!operandsOnly && arg == "--9x") {
            TakeValue(argc, argv, i, options.image9x);
        } else if (!operandsOnly && (arg == "-o" || arg == "--output")) {
            TakeValue(argc, argv, i, options.output);
        } else if (!operandsOnly && arg == "--inspect") {
            TakeValue(argc, argv, i, options.inspectFile);
        } else if (!operandsOnly && arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            if (!options.installer.empty()) throw UsageError("more than one installer given");
            if (arg.empty()) throw UsageError("the installer's file name is empty");
            options.installer = arg;
        }
    }
    if (help) {
        options.command = Command::Help;
        return options;
    }
    const bool anyPrepare =
        !options.ntImage.empty() || !options.image9x.empty() || !options.output.empty() || !options.installer.empty();
    if (!options.inspectFile.empty()) {
        if (anyPrepare) throw UsageError("--inspect takes one file and nothing else");
        options.command = Command::Inspect;
        return options;
    }
    if (!anyPrepare) throw UsageError("nothing to do");
    if (options.ntImage.empty()) throw UsageError("--nt is missing");
    if (options.image9x.empty()) throw UsageError("--9x is missing");
    if (options.output.empty()) throw UsageError("-o is missing");
    if (options.installer.empty()) throw UsageError("the installer to prepare is missing");
    options.command = Command::Prepare;
    return options;
}

const char* UsageText() {
    return "usage: prepare-installer --nt NT.dll --9x 9X.dll -o OUT.exe INSTALLER.exe\n"
           "       prepare-installer --inspect FILE\n"
           "       prepare-installer --help\n"
           "\n"
           "Prepare: writes a copy of INSTALLER.exe to OUT.exe with the NT build of\n"
           "the plug-in in its NT slot and the 9x build in its 9x slot. INSTALLER.exe\n"
           "must be an unprepared installer and is never changed; OUT.exe must be\n"
           "another file and is replaced only when everything succeeded. Each image\n"
           "holds 1 to 524288 bytes and begins with \"MZ\"; the NT image must pass\n"
           "the installer's start-up checks (a version resource with \"ProductName\",\n"
           "a product version and an \"OriginalFilename\" of the form in_NAME.dll);\n"
           "the 9x image must be a PE32 image. A 9x image whose version resource\n"
           "names another product or version than the NT image draws a warning.\n"
           "\n"
           "Inspect: prints key: value lines in UTF-8 about FILE.\n"
           "  product, version, original-file-name\n"
           "      the plug-in identity as the installer reads it: from a DLL itself,\n"
           "      from an installer's NT slot; a field not found is empty\n"
           "  display-title, base-name\n"
           "      the caption and base name the installer derives from it; empty\n"
           "      unless all three fields were found and the original file name has\n"
           "      the form in_NAME.dll\n"
           "  slot-nt, slot-9x (installers only)\n"
           "      \"unprepared\" or \"prepared, N bytes\"; a length above the slot's\n"
           "      capacity counts as unprepared, as it does for the installer\n"
           "  start-up (installers only)\n"
           "      \"accepts\", or \"refuses: \" and the message the installer would show\n"
           "      (line breaks as \\n); the operating-system check is not part of it\n"
           "Line breaks inside a value are written as \\n, carriage returns as \\r.\n"
           "The installer converts names to the system's ANSI code page and compares\n"
           "them by its rules; this tool uses UTF-8 and ASCII letter case.\n"
           "\n"
           "Exit codes: 0 done, 1 refused or invalid input (one line on stderr),\n"
           "2 usage error.\n";
}
