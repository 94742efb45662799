// The tool's file access. Every failure throws a ToolError whose text names
// the file and the reason, ready to be shown as the one line of a refusal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileContents {
    std::uint64_t size = 0;            // the file's whole size
    std::vector<std::uint8_t> bytes;   // its first min(size, limit + 1) bytes
};

// Reads a regular file, stopping one byte past `limit` so that an oversized
// file is recognised without reading all of it. Folders are refused.
FileContents ReadFileBytes(const std::string& path, std::uint64_t limit);

// True when both names lead to one and the same existing file (by file
// identity, not by name). False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// Writes `bytes` to `path` through a temporary file in the same folder that
// is renamed into place only when it is complete. On failure the temporary
// file is removed and an existing `path` is left as it was.
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);
