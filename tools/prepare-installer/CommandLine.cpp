#include "CommandLine.h"

#include "ToolError.h"

#include "tools/code-pages/AnsiCodePages.h"

namespace {

void TakeValue(int argc, const char* const* argv, int& i, std::string& target) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw UsageError(option + " needs a file name");
    if (!target.empty()) throw UsageError(option + " given twice");
    target = argv[++i];
    if (target.empty()) throw UsageError(option + " needs a file name");
}

unsigned TakeCodePage(int argc, const char* const* argv, int& i, bool& given) {
    if (given) throw UsageError("--code-page given twice");
    given = true;
    std::string digits;
    TakeValue(argc, argv, i, digits);
    unsigned codePage = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || codePage > 6553) throw UsageError("--code-page needs a code page number, such as 1252");
        codePage = codePage * 10 + static_cast<unsigned>(c - '0');
    }
    if (codePage == 0 || codePage > 65535) throw UsageError("--code-page needs a code page number, such as 1252");
    if (!IsAnsiCodePage(codePage)) {
        std::string known;
        for (unsigned ansi : AnsiCodePages) known += (known.empty() ? "" : ", ") + std::to_string(ansi);
        throw UsageError("--code-page " + std::to_string(codePage) +
                         " is no ANSI code page of Windows; the installer meets only " + known);
    }
    return codePage;
}

}  // namespace

Options ParseCommandLine(int argc, const char* const* argv) {
    Options options;
    bool help = false, operandsOnly = false, codePageGiven = false;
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
        } else if (!operandsOnly && arg == "--extract-nt") {
            TakeValue(argc, argv, i, options.extractNT);
        } else if (!operandsOnly && arg == "--extract-9x") {
            TakeValue(argc, argv, i, options.extract9x);
        } else if (!operandsOnly && arg == "--code-page") {
            options.codePage = TakeCodePage(argc, argv, i, codePageGiven);
        } else if (!operandsOnly && arg == "--strict") {
            if (options.strict) throw UsageError("--strict given twice");
            options.strict = true;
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
    const bool anyExtract = !options.extractNT.empty() || !options.extract9x.empty();
    if (options.strict && (!options.inspectFile.empty() || anyExtract)) throw UsageError("--strict goes with preparing");
    if (!options.inspectFile.empty()) {
        if (anyPrepare || anyExtract) throw UsageError("--inspect takes one file and nothing else");
        options.command = Command::Inspect;
        return options;
    }
    if (anyExtract) {
        if (!options.ntImage.empty() || !options.image9x.empty() || !options.output.empty())
            throw UsageError("--extract-nt and --extract-9x take an installer and nothing else");
        if (codePageGiven) throw UsageError("--code-page goes with preparing or --inspect");
        if (options.installer.empty()) throw UsageError("the installer to extract from is missing");
        options.command = Command::Extract;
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
    return "usage: prepare-installer [--code-page N] [--strict] --nt NT.dll --9x 9X.dll -o OUT.exe INSTALLER.exe\n"
           "       prepare-installer [--code-page N] --inspect FILE\n"
           "       prepare-installer [--extract-nt NT.dll] [--extract-9x 9X.dll] INSTALLER.exe\n"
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
           "names another product or version than the NT image draws a warning, and\n"
           "so does an image that imports DLLs which are not part of Windows (the\n"
           "installer writes the plug-in file alone).\n"
           "The output's PE checksum is brought up to date. A signed INSTALLER.exe\n"
           "(its certificate table at the end of the file) is written without its\n"
           "signature, with a warning: preparing changes signed bytes, so sign the\n"
           "prepared file, never the installer before preparing. --strict makes\n"
           "every warning a refusal: exit code 1 and nothing written.\n"
           "\n"
           "Inspect: prints key: value lines in UTF-8 about FILE.\n"
           "  product, version, original-file-name\n"
           "      the plug-in identity as the version resource holds it: from a DLL\n"
           "      itself, from an installer's NT slot; a field not found is empty\n"
           "  display-title, base-name\n"
           "      the caption and base name the installer derives from it; empty\n"
           "      unless all three fields were found and the original file name has\n"
           "      the form in_NAME.dll\n"
           "  imports (DLLs only)\n"
           "      the DLLs the image imports at load time, as its import directory\n"
           "      names them, separated by \", \"\n"
           "  sha256 (DLLs only)\n"
           "      the SHA-256 digest of the file\n"
           "  slot-nt, slot-9x (installers only)\n"
           "      \"unprepared\" or \"prepared, N bytes\"; a length above the slot's\n"
           "      capacity counts as unprepared, as it does for the installer\n"
           "  start-up\n"
           "      \"accepts\", or \"refuses: \" and the message the installer would show\n"
           "      (line breaks as \\n); the operating-system check is not part of it;\n"
           "      for a DLL, what an installer carrying it as its NT build would do\n"
           "  checksum (installers only)\n"
           "      \"valid\", \"stale\" or \"none\" (the PE checksum field holds 0)\n"
           "  signature (installers only)\n"
           "      \"present\" when the file has a certificate table, else \"none\";\n"
           "      whether the signature is valid is not checked\n"
           "  slot-nt-sha256, slot-9x-sha256 (installers only)\n"
           "      the SHA-256 digest of the image a slot carries; empty when unprepared\n"
           "Line breaks inside a value are written as \\n, carriage returns as \\r.\n"
           "\n"
           "--code-page N (default 1252): the installer converts the version texts to\n"
           "the ANSI code page of the system it runs on and compares and lower-cases\n"
           "the file name by that code page's rules; display-title, base-name,\n"
           "start-up and the players' file names are given for code page N (932 for\n"
           "Japanese, 1251 for Cyrillic, ...): 874, 932, 936, 949, 950 or 1250 to\n"
           "1258, the ANSI code pages of Windows. A base name that holds, or turns\n"
           "into, a character no file name may hold (\\ / : * ? \" < > | or a control\n"
           "character) is refused. The Linux build converts by tables of Windows' own\n"
           "conversions, best fit included, and takes the letter case of characters\n"
           "beyond ASCII by Unicode's rules; the Windows build converts through the\n"
           "system and marks a line \"(not exact: ...)\" when N is not its system's\n"
           "code page, since its letter case then follows Unicode's rules.\n"
           "\n"
           "Extract: writes the image carried in the NT slot to NT.dll and the one in\n"
           "the 9x slot to 9X.dll (either or both), byte for byte as they were put in,\n"
           "each through a temporary file. An unprepared or damaged slot is refused\n"
           "and nothing is written.\n"
           "\n"
           "Exit codes: 0 done, 1 refused or invalid input (one line on stderr),\n"
           "2 usage error.\n";
}
