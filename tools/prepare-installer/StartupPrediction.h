// What the installer shows and writes on a system of the selected code page
// (CodePageRules.h): the verdict of its start-up checks and the two names,
// printed in UTF-8.
#pragma once

#include "app/StartupChecks.h"
#include "payload/ByteView.h"

#include <cstdint>
#include <string>

struct StartupPrediction {
    StartupRefusal refusal = StartupRefusal::None;
    std::string displayTitle;  // UTF-8; empty unless refusal is None
    std::string baseName;      // UTF-8; empty unless refusal is None
    bool titleExact = true;    // the title's texts convert exactly
    bool nameExact = true;     // the original file name converts exactly (base name, file names, verdict)
    std::string originalFileName;       // as the resource holds it, UTF-8
    std::string convertedFileName;      // in the code page, shown in UTF-8
    bool hasPrefix = false, hasSuffix = false;  // by the code page's rules
    // The first character of the original file name that becomes one a file
    // name may not hold: as the resource holds it (UTF-16 unit and UTF-8)
    // and what it becomes in the code page (UTF-8). Unit 0: there is none.
    std::uint16_t forbiddenUnit = 0;
    std::string forbiddenCharacter, forbiddenBecomes;

    // A refusal that rests on a conversion this build could only guess.
    bool RefusalIsCertain() const { return refusal != StartupRefusal::OriginalFilenameFailed || nameExact; }
};

// For a plug-in image by itself: None, VersionInfoFailed or OriginalFilenameFailed.
StartupPrediction PredictForImage(ByteView image);

// For an installer's two slot records, in start-up's order of checks.
StartupPrediction PredictForSlots(ByteView slotRecordNT, ByteView slotRecord9x);

// Why the original file name fails under the code page, for messages.
std::string ExplainFileNameRefusal(const StartupPrediction& prediction);
