// The file names under which each supported player receives the plug-in,
// for telling the plug-in author what a prepared installer will write.
#pragma once

#include "install/PlayerTable.h"

#include <string>

struct PlayerFileNames {
    const char* player;  // for people
    std::string nt;      // the name written on the NT family
    std::string win9x;   // the name written on Windows 98 and ME
};

// Winamp 2/5, Winamp 3, XMPlay, in the installer's order.
PlayerFileNames FileNamesFor(int player, const std::string& baseName);
