// Running the outside programs the tool's tests compare it with: sha256sum,
// pefile, openssl and osslsigncode.
#pragma once

#include "ToolHarness.h"

#include <string>

struct CommandResult {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

// Runs a shell command line.
CommandResult RunCommand(const std::string& commandLine);

// A path quoted for the shell.
inline std::string Quoted(const fs::path& path) { return ShellQuoted(path.string()); }

// What pefile's generate_checksum() gives for a file (Debian's python3-pefile).
std::uint32_t PefileChecksum(const fs::path& file);

// The DLLs pefile finds in a file's import directory, joined by ", ".
std::string PefileImports(const fs::path& file);

// A throw-away self-signed code-signing certificate and its key, made now in
// `folder` (cert.pem, key.pem).
struct SigningKey {
    fs::path certificate;
    fs::path key;
};
SigningKey MakeThrowAwaySigningKey(const fs::path& folder);

// osslsigncode sign; true when it succeeded.
bool Sign(const SigningKey& key, const fs::path& in, const fs::path& out);

// osslsigncode verify against the certificate itself; its whole output.
CommandResult Verify(const SigningKey& key, const fs::path& file);
