// The bench payload.
//
//   payload OUT
//       Writes PayloadCapacity (512 KiB) pseudo-random bytes from a fixed
//       seed, the same on every run. Random bytes do not compress, so what a
//       compressing installer adds beyond them is its own overhead.
//
// The installer the start-up runs use is prepared by prepare-installer itself.
#include "payload/PayloadSlot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool WriteAll(const char* path, const std::uint8_t* bytes, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

int MakePayload(const char* out) {
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(PayloadCapacity));
    if (!bytes) return 1;
    std::uint32_t state = 0x2545F491u;  // xorshift32
    for (std::uint32_t i = 0; i < PayloadCapacity; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
    const bool ok = WriteAll(out, bytes, PayloadCapacity);
    std::free(bytes);
    if (!ok) std::fprintf(stderr, "payload: cannot write %s\n", out);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return MakePayload(argv[1]);
    std::fprintf(stderr, "usage: payload OUT\n");
    return 2;
}
