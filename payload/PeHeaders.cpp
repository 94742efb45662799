#include "PeHeaders.h"

#include <cstdint>

namespace {
constexpr std::uint16_t DosMagic = 0x5A4D;         // "MZ"
constexpr std::size_t DosLfanewOffset = 60;
constexpr std::uint32_t NtSignature = 0x00004550;  // "PE\0\0"
constexpr std::size_t NtOptionalHeader = 24;
constexpr std::uint16_t OptionalMagicPe32 = 0x10B;
}  // namespace

bool FindPe32Headers(ByteView image, std::size_t& nt) {
    std::uint16_t magic = 0, optionalMagic = 0;
    std::uint32_t lfanew = 0, signature = 0;
    if (!image.ReadU16(0, magic) || magic != DosMagic || !image.ReadU32(DosLfanewOffset, lfanew)) return false;
    if (!image.ReadU32(lfanew, 0, signature) || signature != NtSignature) return false;
    if (!image.ReadU16(lfanew, NtOptionalHeader, optionalMagic) || optionalMagic != OptionalMagicPe32) return false;
    nt = lfanew;
    return true;
}
