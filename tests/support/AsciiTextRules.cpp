#include "AsciiTextRules.h"

#include <cstdint>

namespace {

void Decode(ByteView utf16, CString& out) {
    out.Empty();
    for (std::size_t at = 0; at + 1 < utf16.Size(); at += 2) {
        std::uint16_t unit = 0;
        if (!utf16.ReadU16(at, unit)) break;
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = Lower(*a), y = Lower(*b);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        if (x == '\0') return 0;
    }
}

void LowerCase(CString& text) {
    const std::size_t length = text.GetLength();
    char* buffer = text.GetBuffer(length);
    for (std::size_t i = 0; i < length; ++i) buffer[i] = Lower(buffer[i]);
    text.ReleaseBuffer(static_cast<long>(length));
}

bool IsLeadByte(unsigned char) { return false; }

const TextRules rules = {Decode, CompareNoCase, LowerCase, IsLeadByte};

}  // namespace

const TextRules& AsciiTextRules() { return rules; }
