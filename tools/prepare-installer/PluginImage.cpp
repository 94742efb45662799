#include "PluginImage.h"

#include "ToolError.h"
#include "Utf8TextRules.h"

#include "payload/PayloadSlot.h"
#include "payload/PeLayout.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string JoinedWithAnd(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

}  // namespace

std::string FileNameFaults(bool hasPrefix, bool hasSuffix) {
    if (hasPrefix && hasSuffix) return "holds a character that a file name may not hold";
    std::vector<std::string> wrong;
    if (!hasPrefix) wrong.push_back("does not begin with \"in_\"");
    if (!hasSuffix) wrong.push_back("does not end with \".dll\"");
    return JoinedWithAnd(wrong);
}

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
    ReadPluginIdentity(image, identity, Utf8TextRules().decode);
    return identity;
}

DerivedNames DeriveNames(const PluginIdentity& id) {
    const TextRules& rules = Utf8TextRules();
    if (CheckIdentity(id, rules) != StartupRefusal::None) return {};
    return {ToStd(MakeDisplayTitle(id)), ToStd(MakePluginBaseName(id.originalFileName, rules))};
}

std::string ExplainRefusal(const PayloadCheck& check, ByteView imageNT) {
    const PluginIdentity& id = check.identity;
    switch (check.refusal) {
        case StartupRefusal::VersionInfoFailed: {
            if (!pe32::IsPe32(imageNT)) return "it is not a PE32 image, and the installer reads only those";
            if (id.productName.IsEmpty() && id.versionText.IsEmpty() && id.originalFileName.IsEmpty())
                return "it has no version resource that the installer can read";
            std::vector<std::string> missing;
            if (id.productName.IsEmpty()) missing.push_back("no \"ProductName\"");
            if (id.versionText.IsEmpty()) missing.push_back("no product version (no \"VS_VERSION_INFO\" block)");
            if (id.originalFileName.IsEmpty()) missing.push_back("no \"OriginalFilename\"");
            return "its version resource has " + JoinedWithAnd(missing);
        }
        case StartupRefusal::OriginalFilenameFailed: {
            const TextRules& rules = Utf8TextRules();
            const std::string name = Quoted(ToStd(id.originalFileName));
            const bool hasPrefix = HasPluginPrefix(id.originalFileName, rules);
            const bool hasSuffix = HasPluginSuffix(id.originalFileName, rules);
            return "its original file name " + name + " " + FileNameFaults(hasPrefix, hasSuffix);
        }
        case StartupRefusal::NotPrepared: return "a slot holding it would not count as prepared";
        case StartupRefusal::UnsupportedPlatform:
        case StartupRefusal::None: break;
    }
    return "";
}
