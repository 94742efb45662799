#include "PlayerTable.h"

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
