// The installer's own two payload slots, as built: unprepared.
#pragma once

#include "PayloadSlot.h"

extern const PayloadSlot PayloadSlotNT;
extern const PayloadSlot PayloadSlot9x;
