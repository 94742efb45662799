// prepare-installer --inspect FILE
#pragma once

#include <ostream>
#include <string>

// Prints key: value lines about a DLL or an installer of this project.
// Throws ToolError for a file that is neither.
void RunInspect(const std::string& path, std::ostream& out);
