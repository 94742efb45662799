// What the tool checks and reads in a plug-in image, using the installer's
// own slot layout and version reader.
#pragma once

#include "FileIo.h"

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

// The identity as the installer reads it, the texts converted to UTF-8.
PluginIdentity ReadIdentity(ByteView image);
