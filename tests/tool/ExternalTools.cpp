#include "ExternalTools.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::uint32_t PefileChecksum(const fs::path& file) {
    const CommandResult run = RunCommand(
        "/usr/bin/python3 -c 'import sys, pefile; print(pefile.PE(sys.argv[1], fast_load=True).generate_checksum())' " +
        Quoted(file));
    if (run.exitCode != 0) throw std::runtime_error("pefile failed: " + run.out);
    return static_cast<std::uint32_t>(std::stoul(run.out));
}

std::string PefileImports(const fs::path& file) {
    const CommandResult run = RunCommand(
        "/usr/bin/python3 -c 'import sys, pefile; image = pefile.PE(sys.argv[1]); "
        "print(\", \".join(d.dll.decode() for d in getattr(image, \"DIRECTORY_ENTRY_IMPORT\", [])))' " +
        Quoted(file));
    if (run.exitCode != 0) throw std::runtime_error("pefile failed: " + run.out);
    return run.out.substr(0, run.out.find('\n'));
}

SigningKey MakeThrowAwaySigningKey(const fs::path& folder) {
    fs::create_directories(folder);
    SigningKey key{folder / "cert.pem", folder / "key.pem"};
    const CommandResult run =
        RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Throw-away test signer' "
                   "-addext extendedKeyUsage=codeSigning -keyout " +
                   Quoted(key.key) + " -out " + Quoted(key.certificate));
    if (run.exitCode != 0) throw std::runtime_error("openssl req failed: " + run.out);
    return key;
}

bool Sign(const SigningKey& key, const fs::path& in, const fs::path& out) {
    return RunCommand("osslsigncode sign -certs " + Quoted(key.certificate) + " -key " + Quoted(key.key) +
                      " -n 'Plug-in installer test' -in " + Quoted(in) + " -out " + Quoted(out))
               .exitCode == 0;
}

CommandResult Verify(const SigningKey& key, const fs::path& file) {
    return RunCommand("osslsigncode verify -CAfile " + Quoted(key.certificate) + " -in " + Quoted(file));
}
