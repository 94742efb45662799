// What Install hands to the installation: one entry per PlayerTable row. And
// the installation's write of one plug-in file, which the benchmark times as
// it is.
#pragma once

#include "framework/CString.h"

#include <cstdint>

struct PlayerSelection {
    bool ticked = false;
    CString directory;  // the field's text, exactly as typed
};

// Writes the payload in full as <target>.tmp, then puts it in the target's
// place: in one step on the NT family, where a refusal leaves the target as
// it was; on 98 and ME (`win9x`) after deleting the target. False when
// either step fails, the temporary file removed.
bool WritePluginFile(const CString& target, const std::uint8_t* payload, std::uint32_t length, bool win9x);
