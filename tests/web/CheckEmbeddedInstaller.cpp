// check-embedded-installer INSTALLER.exe: the installer the page's module
// carries, restored as the page restores it, must be INSTALLER.exe byte for
// byte. Run by node in the page's tree, on the machine's files.
#include "web/EmbeddedInstaller.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check-embedded-installer INSTALLER.exe\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::fprintf(stderr, "check-embedded-installer: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> restored = EmbeddedInstaller();
    std::size_t at = 0;
    while (at < expected.size() && at < restored.size() && expected[at] == restored[at]) ++at;
    if (at == expected.size() && at == restored.size()) {
        std::printf("the embedded installer is %s, %zu bytes, of which %zu are carried\n", argv[1], restored.size(),
                    [] {
                        std::size_t carried = 0;
                        for (std::size_t i = 0; i < embedded_installer::pieceCount; ++i)
                            carried += embedded_installer::pieces[i].length;
                        return carried;
                    }());
        return 0;
    }
    std::fprintf(stderr, "check-embedded-installer: the embedded installer (%zu bytes) differs from %s (%zu bytes) "
                 "at offset %zu\n", restored.size(), argv[1], expected.size(), at);
    return 1;
}
