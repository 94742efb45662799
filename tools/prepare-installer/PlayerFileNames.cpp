#include "PlayerFileNames.h"

#include "StdConversions.h"

#include "install/PlayerTable.h"

namespace {

// How the author knows the players; the names themselves come from the
// installer's own table.
const char* const playerNames[PlayerCount] = {"Winamp 2/5", "Winamp 3", "XMPlay"};

}  // namespace

PlayerFileNames FileNamesFor(int player, const std::string& baseName) {
    const PlayerTarget& row = PlayerTable[player];
    const CString base(baseName.c_str(), baseName.size());
    return {playerNames[player], ToStd(PluginFileNameNT(row, base)), ToStd(PluginFileName9x(row, base))};
}
