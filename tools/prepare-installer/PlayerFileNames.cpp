#include "PlayerFileNames.h"

namespace {

struct PlayerConvention {
    const char* player;
    const char* prefix;
    const char* extension;
};

const PlayerConvention conventions[PlayerCount] = {
    {"Winamp 2/5", "in_", ".dll"},
    {"Winamp 3", "cnv_", ".wac"},
    {"XMPlay", "xmp-", ".dll"},
};

}  // namespace

PlayerFileNames FileNamesFor(int player, const std::string& baseName) {
    const PlayerConvention& c = conventions[player];
    return {c.player, c.prefix + baseName + c.extension, c.prefix + baseName + "9x" + c.extension};
}
