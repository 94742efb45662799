#include "CodePageRules.h"

#include "app/WindowsTextRules.h"
#include "payload/AnsiConversion.h"
#include "tools/code-pages/AnsiCodePages.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

unsigned selectedCodePage = DefaultCodePage;

bool IsSystemCodePage() { return selectedCodePage == ::GetACP(); }

std::wstring Wide(const char* text, std::size_t length, UINT codePage) {
    if (length == 0) return std::wstring();
    const int count = ::MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), &wide[0], count);
    return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    const int count = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                            nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string text(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], count, nullptr, nullptr);
    return text;
}

void Decode(ByteView utf16, CString& out) { DecodeUtf16ToCodePage(utf16, selectedCodePage, out); }

// On a system of the selected code page these are the installer's own
// lstrcmpiA and CharLowerBuffA; for another code page its characters are
// compared and lowered as the system's Unicode rules do.
int CompareNoCase(const char* a, const char* b) {
    if (IsSystemCodePage()) return CompareNoCaseAnsi(a, b);
    std::wstring x = Wide(a, std::char_traits<char>::length(a), selectedCodePage);
    std::wstring y = Wide(b, std::char_traits<char>::length(b), selectedCodePage);
    const int result = ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                                        y.data(), static_cast<int>(y.size()));
    return result == CSTR_EQUAL ? 0 : result == CSTR_LESS_THAN ? -1 : 1;
}

void LowerCase(CString& text) {
    if (IsSystemCodePage()) return LowerCaseAnsi(text);
    std::wstring wide = Wide(text.GetString(), text.GetLength(), selectedCodePage);
    if (wide.empty()) return;
    ::CharLowerBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    const std::string lowered = Narrow(wide, selectedCodePage);
    text = CString(lowered.c_str(), lowered.size());
}

bool IsLeadByte(unsigned char byte) { return ::IsDBCSLeadByteEx(selectedCodePage, byte) != FALSE; }

const TextRules rules = {Decode, CompareNoCase, LowerCase, IsLeadByte};

}  // namespace

bool SelectCodePage(unsigned codePage) {
    if (!IsAnsiCodePage(codePage) || !::IsValidCodePage(codePage)) return false;
    selectedCodePage = codePage;
    return true;
}

unsigned SelectedCodePage() { return selectedCodePage; }

const TextRules& CodePageTextRules() { return rules; }

std::string CodePageTextToUtf8(const CString& text) {
    return Narrow(Wide(text.GetString(), text.GetLength(), selectedCodePage), CP_UTF8);
}

bool PredictsExactly(const std::string& utf8) { return IsSystemCodePage() || IsAscii(utf8); }

std::string InexactNote() {
    return " (not exact: letter case compared by Unicode rules, as this system's code page is " +
           std::to_string(::GetACP()) + ", not " + std::to_string(selectedCodePage) + ")";
}
