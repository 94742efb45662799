#include "PluginImage.h"

#include "StdConversions.h"
#include "ToolError.h"
#include "Utf8TextRules.h"

#include "payload/PayloadSlot.h"

void CheckImageFits(const std::string& path, const FileContents& file) {
    const std::string capacity = std::to_string(PayloadCapacity);
    if (file.size == 0)
        throw ToolError(path + " is empty (0 bytes); a slot holds 1 to " + capacity + " bytes");
    if (file.size > PayloadCapacity)
        throw ToolError(path + " is too large: " + std::to_string(file.size) + " bytes, a slot holds at most " +
                        capacity + " bytes");
    const std::uint8_t mz[2] = {'M', 'Z'};
    if (!ViewOf(file.bytes).StartsWith(mz, sizeof mz))
        throw ToolError(path + " is not a Windows DLL: it does not begin with \"MZ\"");
}

std::vector<std::uint8_t> MakeSlotRecord(ByteView image) {
    std::vector<std::uint8_t> record(PayloadSlotSize, 0);
    (void)WriteSlotRecord(record.data(), record.size(), image.First(PayloadCapacity),
                          static_cast<std::uint32_t>(image.Size()));
    return record;
}

PluginIdentity ReadIdentity(ByteView image) {
    PluginIdentity identity;
    ReadPluginIdentity(image, identity, DecodeUtf16ToUtf8);
    return identity;
}
