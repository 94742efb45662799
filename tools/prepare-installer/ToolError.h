// The two ways a run of the tool ends early. main turns a ToolError into one
// line on stderr and exit code 1, a UsageError into the usage and exit code 2.
#pragma once

#include <stdexcept>
#include <string>

// Refused or invalid input, or a file that could not be read or written.
struct ToolError : std::runtime_error {
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

// A command line the tool does not understand.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};
