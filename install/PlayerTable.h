// The three players the plug-in goes into, and how its file is named in each.
// Everything that differs from one player to the next lives in this table;
// every per-player step walks it in row order.
#pragma once

#include "framework/CString.h"

struct PlayerTarget {
    const char* label;          // the player's name in messages
    const char* executable;     // must lie directly in the player's directory
    const char* pluginSubdir;   // receives the plug-in; empty: the directory itself
    const char* filePrefix;
    const char* fileSuffix;
    const char* browseTitle;    // the folder picker's title for this row
    const char* registryKey;    // under HKEY_LOCAL_MACHINE
    const char* registryValue;  // empty: the key's default value
    const char* defaultFolder;  // under the Program Files directory
    int checkId;
    int editId;
    int browseId;
    const char* checkCaption;   // as the dialog resource carries it
};

enum PlayerRow { PlayerWinamp2 = 0, PlayerWinamp3 = 1, PlayerXMPlay = 2, PlayerCount = 3 };

extern const PlayerTarget PlayerTable[PlayerCount];  // NOLINT(bugprone-dynamic-static-initializers): constant data

// prefix + base + suffix, and prefix + base + "9x" + suffix.
CString PluginFileName(const char* prefix, const CString& base, const char* suffix, bool win9x);
CString PluginFileNameNT(const PlayerTarget& row, const CString& base);
CString PluginFileName9x(const PlayerTarget& row, const CString& base);
