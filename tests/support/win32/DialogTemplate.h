// Resources of a built program, loaded as data, and the extended dialog
// template (DLGTEMPLATEEX with its DLGITEMTEMPLATEEX records) read from them.
#pragma once

#include "payload/ByteView.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A program's resources, without running it.
class ResourceOf {
public:
    explicit ResourceOf(const std::string& module);
    ~ResourceOf();
    ResourceOf(const ResourceOf&) = delete;
    ResourceOf& operator=(const ResourceOf&) = delete;

    // The resource's bytes; empty when there is none.
    ByteView Find(LPCSTR type, int id) const;

private:
    HMODULE m_module;
};

// A UTF-16 text, an ordinal (0xFFFF, n) or nothing (0) in a template.
struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;  // characters beyond ASCII read as '?'
};

struct TemplateItem {
    std::uint32_t helpId, exStyle, style;
    std::int16_t x, y, cx, cy;
    std::uint32_t id;
    NameOrOrdinal windowClass, title;
    std::uint16_t extraCount;
};

struct DialogTemplate {
    std::uint16_t version, signature;
    std::uint32_t helpId, exStyle, style;
    std::uint16_t count;
    std::int16_t x, y, cx, cy;
    NameOrOrdinal menu, windowClass;
    std::string title;
    std::uint16_t pointSize = 0, weight = 0;
    std::uint8_t italic = 0, charset = 0;
    std::string typeface;
    std::vector<TemplateItem> items;

    // The item with the control id; null when the template has none.
    const TemplateItem* Item(std::uint32_t id) const;
};

// False when the bytes end before the template does.
bool ParseDialogTemplate(const ByteView& bytes, DialogTemplate& t);

// A hidden dialog of this process made from a template's bytes (a program's
// RT_DIALOG resource): the font the system picks for the template here, and a
// window MapDialogRect works on (it works only on dialogs of one's own
// process). Null when the dialog cannot be made; DestroyWindow ends it.
HWND CreateHiddenDialog(const ByteView& templateBytes);
