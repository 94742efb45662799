// Text rules of a plain ASCII system, for tests of the portable core: UTF-16
// units below 0x80 become bytes, anything else becomes '?'; comparison and
// lower-casing touch only A-Z.
#pragma once

#include "app/StartupChecks.h"

const TextRules& AsciiTextRules();
