#include "DialogTemplate.h"

namespace {

// The reader stops at the end of the bytes.
bool ReadNameOrOrdinal(const ByteView& bytes, std::size_t& at, NameOrOrdinal& out) {
    std::uint16_t first = 0;
    if (!bytes.ReadU16(at, first)) return false;
    at += 2;
    if (first == 0xFFFF) {
        out.isOrdinal = true;
        if (!bytes.ReadU16(at, out.ordinal)) return false;
        at += 2;
        return true;
    }
    for (std::uint16_t ch = first; ch != 0; at += 2) {
        out.text += ch < 0x80 ? static_cast<char>(ch) : '?';
        if (!bytes.ReadU16(at, ch)) return false;
    }
    return true;
}

bool ReadText(const ByteView& bytes, std::size_t& at, std::string& out) {
    NameOrOrdinal name;
    if (!ReadNameOrOrdinal(bytes, at, name) || name.isOrdinal) return false;
    out = name.text;
    return true;
}

bool ReadI16(const ByteView& bytes, std::size_t at, std::int16_t& out) {
    std::uint16_t raw = 0;
    if (!bytes.ReadU16(at, raw)) return false;
    out = static_cast<std::int16_t>(raw);
    return true;
}

}  // namespace

ResourceOf::ResourceOf(const std::string& module)
    : m_module(::LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

ResourceOf::~ResourceOf() {
    if (m_module) ::FreeLibrary(m_module);
}

ByteView ResourceOf::Find(LPCSTR type, int id) const {
    if (!m_module) return ByteView();
    HRSRC found = ::FindResourceA(m_module, MAKEINTRESOURCEA(id), type);
    HGLOBAL loaded = found ? ::LoadResource(m_module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    return ByteView(static_cast<const std::uint8_t*>(data), data ? ::SizeofResource(m_module, found) : 0);
}

const TemplateItem* DialogTemplate::Item(std::uint32_t id) const {
    for (const TemplateItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

// Each item lies on a 4-byte boundary from the start of the resource.
bool ParseDialogTemplate(const ByteView& bytes, DialogTemplate& t) {
    std::size_t at = 26;
    if (!bytes.ReadU16(0, t.version) || !bytes.ReadU16(2, t.signature) || !bytes.ReadU32(4, t.helpId) ||
        !bytes.ReadU32(8, t.exStyle) || !bytes.ReadU32(12, t.style) || !bytes.ReadU16(16, t.count) ||
        !ReadI16(bytes, 18, t.x) || !ReadI16(bytes, 20, t.y) || !ReadI16(bytes, 22, t.cx) ||
        !ReadI16(bytes, 24, t.cy) || !ReadNameOrOrdinal(bytes, at, t.menu) ||
        !ReadNameOrOrdinal(bytes, at, t.windowClass) || !ReadText(bytes, at, t.title))
        return false;
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        if (!bytes.ReadU16(at, t.pointSize) || !bytes.ReadU16(at + 2, t.weight) || !bytes.ReadU8(at + 4, t.italic) ||
            !bytes.ReadU8(at + 5, t.charset))
            return false;
        at += 6;
        if (!ReadText(bytes, at, t.typeface)) return false;
    }
    for (std::uint16_t i = 0; i < t.count; ++i) {
        TemplateItem item{};
        if (!AlignUp4(at, at) || !bytes.ReadU32(at, item.helpId) || !bytes.ReadU32(at + 4, item.exStyle) ||
            !bytes.ReadU32(at + 8, item.style) || !ReadI16(bytes, at + 12, item.x) ||
            !ReadI16(bytes, at + 14, item.y) || !ReadI16(bytes, at + 16, item.cx) ||
            !ReadI16(bytes, at + 18, item.cy) || !bytes.ReadU32(at + 20, item.id))
            return false;
        at += 24;
        if (!ReadNameOrOrdinal(bytes, at, item.windowClass) || !ReadNameOrOrdinal(bytes, at, item.title) ||
            !bytes.ReadU16(at, item.extraCount) || !bytes.Contains(at + 2, item.extraCount))
            return false;
        at += 2 + item.extraCount;
        t.items.push_back(item);
    }
    return true;
}

namespace {
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

HWND CreateHiddenDialog(const ByteView& templateBytes) {
    if (templateBytes.Size() < 16) return nullptr;
    std::vector<DWORD> copy((templateBytes.Size() + 3) / 4);  // DWORD-aligned, as the system wants it
    templateBytes.CopyTo(reinterpret_cast<std::uint8_t*>(copy.data()));
    copy[3] &= ~static_cast<DWORD>(WS_VISIBLE);  // the style field of DLGTEMPLATEEX
    return ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()),
                                        nullptr, Inert, 0);
}
