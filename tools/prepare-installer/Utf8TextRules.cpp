#include "Utf8TextRules.h"

#include <cstdint>

namespace {

constexpr std::uint32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(CString& out, std::uint32_t code) {
    char bytes[4];
    std::size_t count = 0;
    if (code < 0x80) {
        bytes[count++] = static_cast<char>(code);
    } else if (code < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    out.Append(bytes, count);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const TextRules rules = {DecodeUtf16ToUtf8, CompareAsciiNoCase, LowerCaseAscii};

}  // namespace

void DecodeUtf16ToUtf8(ByteView utf16, CString& out) {
    CString text;
    const std::size_t units = utf16.Size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint16_t unit = 0;
        if (!utf16.ReadU16(2 * i, unit)) break;
        std::uint32_t code = unit;
        if (IsHighSurrogate(unit)) {
            std::uint16_t next = 0;
            if (i + 1 < units && utf16.ReadU16(2 * (i + 1), next) && IsLowSurrogate(next)) {
                code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00u);
                ++i;
            } else {
                code = ReplacementCharacter;
            }
        } else if (IsLowSurrogate(unit)) {
            code = ReplacementCharacter;
        }
        AppendUtf8(text, code);
    }
    if (utf16.Size() % 2 != 0) AppendUtf8(text, ReplacementCharacter);
    out = static_cast<CString&&>(text);
}

int CompareAsciiNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(LowerAscii(*a));
        const unsigned char y = static_cast<unsigned char>(LowerAscii(*b));
        if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
    }
}

void LowerCaseAscii(CString& text) {
    const std::size_t length = text.GetLength();
    if (length == 0) return;
    char* bytes = text.GetBuffer(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = LowerAscii(bytes[i]);
    text.ReleaseBuffer(static_cast<long>(length));
}

const TextRules& Utf8TextRules() { return rules; }
