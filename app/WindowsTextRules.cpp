#include "WindowsTextRules.h"

#include "payload/AnsiConversion.h"

#include <windows.h>

int CompareNoCaseAnsi(const char* a, const char* b) { return ::lstrcmpiA(a, b); }

// CharLowerBuffA works by characters of the ANSI code page: a double-byte
// character is lowered as one character, its trail byte left alone.
void LowerCaseAnsi(CString& text) {
    const std::size_t length = text.GetLength();
    if (length == 0) return;
    ::CharLowerBuffA(text.GetBuffer(length), static_cast<DWORD>(length));
    text.ReleaseBuffer(static_cast<long>(length));
}

namespace {

const TextRules rules = {DecodeUtf16ToAnsi, CompareNoCaseAnsi, LowerCaseAnsi};

}  // namespace

const TextRules& WindowsTextRules() { return rules; }
