// Bench inputs.
//
//   prepare payload OUT
//       Writes the bench payload: PayloadCapacity (512 KiB) pseudo-random
//       bytes from a fixed seed, the same on every run. Random bytes do not
//       compress, so what a compressing installer adds beyond them is its
//       own overhead.
//   prepare slots INSTALLER NT_DLL 9X_DLL OUT
//       Copies INSTALLER to OUT with the two plug-in builds in its slots:
//       little-endian length, the image, zeros to the end of the area.
#include "tools/prepare-installer/InstallerImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint8_t* ReadAll(const char* path, std::size_t& size) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1));
    size = length > 0 ? static_cast<std::size_t>(length) : 0;
    const bool ok = bytes && std::fread(bytes, 1, size, file) == size;
    std::fclose(file);
    if (!ok) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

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
    if (!ok) std::fprintf(stderr, "prepare: cannot write %s\n", out);
    return ok ? 0 : 1;
}

bool FillSlot(std::uint8_t* file, std::size_t offset, const char* imagePath) {
    std::size_t size = 0;
    std::uint8_t* image = ReadAll(imagePath, size);
    if (!image || size > PayloadCapacity) {
        std::fprintf(stderr, "prepare: cannot take %s (missing, or over %lu bytes)\n", imagePath,
                     static_cast<unsigned long>(PayloadCapacity));
        std::free(image);
        return false;
    }
    std::uint8_t* slot = file + offset;
    for (int i = 0; i < 4; ++i) slot[i] = static_cast<std::uint8_t>(size >> (8 * i));
    std::memcpy(slot + 4, image, size);
    std::memset(slot + 4 + size, 0, PayloadCapacity - size);
    std::free(image);
    return true;
}

int FillSlots(const char* installer, const char* nt, const char* win9x, const char* out) {
    std::size_t size = 0;
    std::uint8_t* file = ReadAll(installer, size);
    if (!file) {
        std::fprintf(stderr, "prepare: cannot read %s\n", installer);
        return 1;
    }
    InstallerSlots slots;
    const SlotLayoutError error = LocateSlots(ByteView(file, size), slots);
    if (error != SlotLayoutError::None) {
        std::fprintf(stderr, "prepare: %s: %s\n", installer, SlotLayoutErrorText(error));
        return 1;
    }
    const bool ok = FillSlot(file, slots.offsetNT, nt) && FillSlot(file, slots.offset9x, win9x) &&
                    WriteAll(out, file, size);
    std::free(file);
    if (!ok) std::fprintf(stderr, "prepare: cannot make %s\n", out);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "payload") == 0) return MakePayload(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "slots") == 0) return FillSlots(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr,
                 "usage: prepare payload OUT\n"
                 "       prepare slots INSTALLER NT_DLL 9X_DLL OUT\n");
    return 2;
}
