// What the tool checks and reads in a plug-in image, using the installer's
// own slot layout, version reader and start-up checks.
#pragma once

#include "FileIo.h"
#include "StdConversions.h"

#include "app/StartupChecks.h"
#include "framework/CString.h"
#include "payload/ByteView.h"
#include "payload/VersionReader.h"

#include <cstdint>
#include <string>
#include <vector>

// Refuses an image the slot cannot carry: empty, above PayloadCapacity, or not
// beginning with "MZ". `path` names the file in the message.
void CheckImageFits(const std::string& path, const FileContents& file);

// A PayloadSlot record in memory, filled by the slot writer the way a prepared
// installer holds it: the exact length, the image, zeros after it.
std::vector<std::uint8_t> MakeSlotRecord(ByteView image);

// The identity as the installer reads it, converted to UTF-8.
PluginIdentity ReadIdentity(ByteView image);

// The names start-up derives from an identity that passes its checks (all
// fields found, file name in_*.dll); both empty otherwise.
struct DerivedNames {
    std::string displayTitle;
    std::string baseName;
};
DerivedNames DeriveNames(const PluginIdentity& identity);

// What is wrong with an original file name by the file-name rule, e.g.
// "does not begin with \"in_\" and does not end with \".dll\""; with both
// ends right, what is left is a character no file name may hold.
std::string FileNameFaults(bool hasPrefix, bool hasSuffix);

// Why the installer would refuse an NT image, for the refusal CheckPayload
// gave: what is missing or wrong in its version resource.
std::string ExplainRefusal(const PayloadCheck& check, ByteView imageNT);
