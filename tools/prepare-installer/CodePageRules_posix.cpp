#include "CodePageRules.h"

#include "Utf8TextRules.h"
#include "tools/code-pages/CodePageTables.h"

#include <cstdint>
#include <locale.h>
#include <string>
#include <vector>
#include <wctype.h>

namespace {

// Found on first use: the tables come from a static initialiser of their
// own, which need not have run before this file's.
const CodePageTable* selected = nullptr;

const CodePageTable& Selected() {
    if (!selected) selected = CodePageTable::Find(DefaultCodePage);
    return *selected;
}

void DecodeToCodePage(ByteView utf16, CString& out) {
    std::string text;
    for (std::size_t at = 0; at + 1 < utf16.Size(); at += 2) {
        std::uint16_t unit = 0;
        if (!utf16.ReadU16(at, unit)) break;
        Selected().AppendCharacter(unit, text);
    }
    out = CString(text.c_str(), text.size());
}

// C.UTF-8: Unicode letter case.
locale_t UnicodeCaseLocale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

std::uint16_t LowerUnit(std::uint16_t unit) {
    if (unit >= 'A' && unit <= 'Z') return static_cast<std::uint16_t>(unit + ('a' - 'A'));
    const locale_t locale = UnicodeCaseLocale();
    if (!locale) return unit;
    const wint_t lower = ::towlower_l(static_cast<wint_t>(unit), locale);
    return lower <= 0xFFFF ? static_cast<std::uint16_t>(lower) : unit;
}

// The code page's characters of `text`; false when it holds bytes that are
// no character of the code page.
bool CharactersOf(const std::string& text, std::vector<std::uint16_t>& units) {
    units.clear();
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const std::uint16_t unit = Selected().UnitAt(text, at, length);
        if (unit == 0) return false;
        units.push_back(unit);
    }
    return true;
}

// lstrcmpiA: characters compared with their letter case ignored.
int CompareNoCase(const char* a, const char* b) {
    std::vector<std::uint16_t> x, y;
    if (!CharactersOf(a, x) || !CharactersOf(b, y)) return std::string(a).compare(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const std::uint16_t p = LowerUnit(x[i]), q = LowerUnit(y[i]);
        if (p != q) return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

// CharLowerBuffA: each character lowered when its small letter exists in
// the code page, a double-byte character as one.
void LowerCase(CString& text) {
    const std::string bytes(text.GetString(), text.GetLength());
    std::string lowered;
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        const std::uint16_t unit = Selected().UnitAt(bytes, at, length);
        const std::uint16_t lower = unit == 0 ? 0 : LowerUnit(unit);
        if (lower != unit && Selected().HasExactly(lower)) Selected().AppendCharacter(lower, lowered);
        else lowered.append(bytes, at, length);
    }
    text = CString(lowered.c_str(), lowered.size());
}

bool IsLeadByte(unsigned char byte) { return Selected().IsLeadByte(byte); }

const TextRules rules = {DecodeToCodePage, CompareNoCase, LowerCase, IsLeadByte};

}  // namespace

bool SelectCodePage(unsigned codePage) {
    const CodePageTable* table = CodePageTable::Find(codePage);
    if (!table) return false;
    selected = table;
    return true;
}

unsigned SelectedCodePage() { return Selected().CodePage(); }

const TextRules& CodePageTextRules() { return rules; }

std::string CodePageTextToUtf8(const CString& text) {
    const std::string bytes(text.GetString(), text.GetLength());
    CString utf8;
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        const std::uint16_t unit = Selected().UnitAt(bytes, at, length);
        // Bytes that are no character cannot come from a conversion.
        AppendUtf8(utf8, unit == 0 ? 0xFFFD : unit);
    }
    return std::string(utf8.GetString(), utf8.GetLength());
}

// The tables are the system's own conversion, best fit included.
bool PredictsExactly(const std::string&) { return true; }

std::string InexactNote() {
    return " (not exact: code page " + std::to_string(Selected().CodePage()) + ")";
}
