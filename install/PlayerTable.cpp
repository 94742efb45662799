#include "PlayerTable.h"

#include "ui/resource.h"

const PlayerTarget PlayerTable[PlayerCount] = {
    {"Winamp", "winamp.exe", "Plugins", "in_", ".dll", "Select Winamp 2 directory",
     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp", "UninstallString", "Winamp",
     IDC_CHECK_WINAMP2, IDC_EDIT_WINAMP2, IDC_BROWSE_WINAMP2, "Install for Winamp 2 or 5:"},
    {"Winamp 3", "studio.exe", "Wacs", "cnv_", ".wac", "Select Winamp 3 directory",
     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp3", "UninstallString", "Winamp3",
     IDC_CHECK_WINAMP3, IDC_EDIT_WINAMP3, IDC_BROWSE_WINAMP3, "Install for Winamp 3:"},
    {"XMPlay", "xmplay.exe", "", "xmp-", ".dll", "Select XMPlay directory",
     "Software\\Classes\\XMPlay\\DefaultIcon", "", "XMPlay",
     IDC_CHECK_XMPLAY, IDC_EDIT_XMPLAY, IDC_BROWSE_XMPLAY, "Install for XMPlay 3.3 or higher:"},
};

CString PluginFileName(const char* prefix, const CString& base, const char* suffix, bool win9x) {
    CString name(prefix);
    name += base;
    if (win9x) name += "9x";
    name += suffix;
    return name;
}

CString PluginFileNameNT(const PlayerTarget& row, const CString& base) {
    return PluginFileName(row.filePrefix, base, row.fileSuffix, false);
}

CString PluginFileName9x(const PlayerTarget& row, const CString& base) {
    return PluginFileName(row.filePrefix, base, row.fileSuffix, true);
}
