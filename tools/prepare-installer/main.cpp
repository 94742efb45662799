// prepare-installer: fills the two payload slots of a built installer with the
// NT and the 9x build of a plug-in, tells what a DLL or installer holds, or
// writes the builds an installer carries back out.
#include "CodePageRules.h"
#include "CommandLine.h"
#include "Extract.h"
#include "Inspect.h"
#include "Prepare.h"
#include "ToolError.h"

#include <iostream>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

int Refuse(const std::string& message) {
    std::cerr << "prepare-installer: " << message << "\n";
    return ExitRefused;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes on every system: UTF-8 lines ending in \n, for scripts.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        const Options options = ParseCommandLine(argc, argv);
        if (!SelectCodePage(options.codePage))
            throw ToolError("this system cannot convert to code page " + std::to_string(options.codePage));
        switch (options.command) {
            case Command::Help: std::cout << UsageText(); break;
            case Command::Prepare: RunPrepare(options, std::cout, std::cerr); break;
            case Command::Inspect: RunInspect(options.inspectFile, std::cout); break;
            case Command::Extract: RunExtract(options, std::cout); break;
        }
        std::cout.flush();
        return std::cout ? ExitDone : Refuse("cannot write the report to standard output");
    } catch (const UsageError& e) {
        std::cerr << "prepare-installer: " << e.what() << "\n" << UsageText();
        return ExitUsage;
    } catch (const ToolError& e) {
        return Refuse(e.what());
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory");
    }
}
