// Small helpers shared by the end-to-end suites.
#pragma once

#include "Driver.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

namespace e2e {

// A case's name as a test name: gtest allows letters, digits and '_'.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The windows seen, for failure messages.
inline std::string Describe(const std::vector<driver::Window>& windows) {
    std::string text;
    for (const driver::Window& w : windows)
        text += std::string(" [") + driver::WindowKindName(w.Kind()) + " \"" + driver::Escaped(w.Caption()) + "\"]";
    return text.empty() ? " (none)" : text;
}

// The caption the system gives a message box shown without one ("Error" in
// English, localised elsewhere): asked of a box of our own, then closed.
std::string SystemDefaultMessageBoxCaption();

// The shell's name for "My Computer" in the running language.
std::string MyComputerDisplayName();

// Where the suites put their installer copies (inside the prefix's Temp; a
// failing case leaves its copy there for a look by hand).
inline std::string InstallerCopyFolder() { return NamedTempFolder("installer-e2e"); }

}  // namespace e2e
