#include "CodePageRules.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <locale.h>
#include <string>
#include <vector>
#include <wctype.h>

namespace {

unsigned selectedCodePage = DefaultCodePage;

std::string IconvName(unsigned codePage) { return "CP" + std::to_string(codePage); }

// One iconv conversion, closed on every way out.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : m_cd(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Ok()) ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open's failure is (iconv_t)-1.
    bool Ok() const { return reinterpret_cast<std::intptr_t>(m_cd) != -1; }

    // The whole input converted; false when any part of it cannot be.
    bool Convert(const std::string& in, std::string& out) const {
        out.clear();
        if (!Ok()) return false;
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string input = in;
        char* from = input.data();
        std::size_t left = input.size();
        char buffer[256];
        while (left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = ::iconv(m_cd, &from, &left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
        }
        char* to = buffer;
        std::size_t room = sizeof buffer;
        if (::iconv(m_cd, nullptr, nullptr, &to, &room) == static_cast<std::size_t>(-1)) return false;
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        return true;
    }

private:
    iconv_t m_cd;
};

std::string Utf32(std::uint32_t code) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(code >> (8 * i));
    return bytes;
}

std::vector<std::uint32_t> CodePoints(const std::string& utf32) {
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
        std::uint32_t code = 0;
        for (int j = 0; j < 4; ++j) code |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf32[i + j])) << (8 * j);
        codes.push_back(code);
    }
    return codes;
}

// UTF-16LE code units to code points; an unpaired surrogate becomes U+FFFD.
std::vector<std::uint32_t> DecodeUtf16(ByteView utf16) {
    std::vector<std::uint32_t> codes;
    const std::size_t units = utf16.Size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint16_t unit = 0, next = 0;
        if (!utf16.ReadU16(2 * i, unit)) break;
        std::uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && utf16.ReadU16(2 * (i + 1), next) && next >= 0xDC00 &&
            next <= 0xDFFF) {
            code = 0x10000 + ((unit - 0xD800u) << 10) + (next - 0xDC00u);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            code = 0xFFFD;
        }
        codes.push_back(code);
    }
    return codes;
}

// C.UTF-8: Unicode letter case, and iconv's transliteration of marked letters.
locale_t UnicodeCaseLocale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool TransliteratesToOneLetter(std::uint32_t code, std::string& plain) {
    const locale_t locale = UnicodeCaseLocale();
    if (!locale) return false;
    const locale_t previous = ::uselocale(locale);
    const bool converted = Converter("ASCII//TRANSLIT", "UTF-32LE").Convert(Utf32(code), plain);
    ::uselocale(previous);
    return converted && plain.size() == 1 &&
           ((plain[0] >= 'A' && plain[0] <= 'Z') || (plain[0] >= 'a' && plain[0] <= 'z'));
}

// A guess at the system's best fit: the full-width forms of ASCII become
// ASCII, a Latin letter with a mark its plain letter (as iconv transliterates
// it); everything else the default character.
std::string BestFitGuess(std::uint32_t code) {
    if (code >= 0xFF01 && code <= 0xFF5E) return std::string(1, static_cast<char>(code - 0xFEE0));
    std::string plain;
    if (code >= 0xC0 && code <= 0x24F && TransliteratesToOneLetter(code, plain)) return plain;
    return "?";
}

void DecodeToCodePage(ByteView utf16, CString& out) {
    const Converter toCodePage(IconvName(selectedCodePage), "UTF-32LE");
    std::string text, one;
    for (std::uint32_t code : DecodeUtf16(utf16)) text += toCodePage.Convert(Utf32(code), one) ? one : BestFitGuess(code);
    out = CString(text.c_str(), text.size());
}

std::uint32_t LowerCodePoint(std::uint32_t code) {
    if (code >= 'A' && code <= 'Z') return code + ('a' - 'A');
    const locale_t locale = UnicodeCaseLocale();
    return locale ? static_cast<std::uint32_t>(::towlower_l(static_cast<wint_t>(code), locale)) : code;
}

// The code page's characters of `text`; false when it holds a byte sequence
// the code page does not define.
bool CharactersOf(const std::string& text, std::vector<std::uint32_t>& codes) {
    const Converter toUnicode("UTF-32LE", IconvName(selectedCodePage));
    std::string utf32;
    if (!toUnicode.Convert(text, utf32)) return false;
    codes = CodePoints(utf32);
    return true;
}

// lstrcmpiA: characters compared with their letter case ignored.
int CompareNoCase(const char* a, const char* b) {
    std::vector<std::uint32_t> x, y;
    if (!CharactersOf(a, x) || !CharactersOf(b, y)) return std::string(a).compare(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const std::uint32_t p = LowerCodePoint(x[i]), q = LowerCodePoint(y[i]);
        if (p != q) return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

// CharLowerBuffA: each character lowered when its small letter exists in
// the code page, a double-byte character as one.
void LowerCase(CString& text) {
    const std::string bytes(text.GetString(), text.GetLength());
    std::vector<std::uint32_t> codes;
    if (!CharactersOf(bytes, codes)) return;
    const Converter toCodePage(IconvName(selectedCodePage), "UTF-32LE");
    std::string lowered, one;
    for (std::uint32_t code : codes)
        if (toCodePage.Convert(Utf32(LowerCodePoint(code)), one) || toCodePage.Convert(Utf32(code), one)) lowered += one;
    text = CString(lowered.c_str(), lowered.size());
}

const TextRules rules = {DecodeToCodePage, CompareNoCase, LowerCase};

}  // namespace

bool SelectCodePage(unsigned codePage) {
    if (!Converter(IconvName(codePage), "UTF-32LE").Ok() || !Converter("UTF-8", IconvName(codePage)).Ok()) return false;
    selectedCodePage = codePage;
    return true;
}

unsigned SelectedCodePage() { return selectedCodePage; }

const TextRules& CodePageTextRules() { return rules; }

std::string CodePageTextToUtf8(const CString& text) {
    const std::string bytes(text.GetString(), text.GetLength());
    std::string utf8;
    if (Converter("UTF-8", IconvName(selectedCodePage)).Convert(bytes, utf8)) return utf8;
    // A byte the code page does not define (it cannot come from a conversion).
    std::string shown;
    for (char c : bytes) shown += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string("\xEF\xBF\xBD");
    return shown;
}

bool PredictsExactly(const std::string& utf8) {
    if (IsAscii(utf8)) return true;
    std::string converted;
    return UnicodeCaseLocale() && Converter(IconvName(selectedCodePage), "UTF-8").Convert(utf8, converted);
}

std::string InexactNote() {
    return " (not exact: code page " + std::to_string(selectedCodePage) +
           " has no exact mapping for a character; Windows' best-fit conversion may differ)";
}
