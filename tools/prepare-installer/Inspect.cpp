#include "Inspect.h"

#include "InstallerFile.h"
#include "PluginImage.h"
#include "ToolError.h"
#include "Utf8TextRules.h"

namespace {

// One value per line: line breaks inside a value must not start a new one.
std::string Escaped(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '\n') text += "\\n";
        else if (c == '\r') text += "\\r";
        else text += c;
    }
    return text;
}

void PrintLine(std::ostream& out, const char* key, const std::string& value) {
    out << key << ": " << Escaped(value) << "\n";
}

void PrintIdentity(std::ostream& out, const PluginIdentity& identity) {
    const DerivedNames names = DeriveNames(identity);
    PrintLine(out, "product", ToStd(identity.productName));
    PrintLine(out, "version", ToStd(identity.versionText));
    PrintLine(out, "original-file-name", ToStd(identity.originalFileName));
    PrintLine(out, "display-title", names.displayTitle);
    PrintLine(out, "base-name", names.baseName);
}

std::string SlotState(ByteView record) {
    const SlotContents slot = ReadSlot(record);
    return slot.IsPrepared() ? "prepared, " + std::to_string(slot.length) + " bytes" : "unprepared";
}

void InspectInstaller(const InstallerFile& installer, std::ostream& out) {
    const SlotContents nt = ReadSlot(installer.RecordNT());
    PrintIdentity(out, nt.IsPrepared() ? ReadIdentity(nt.image) : PluginIdentity());
    PrintLine(out, "slot-nt", SlotState(installer.RecordNT()));
    PrintLine(out, "slot-9x", SlotState(installer.Record9x()));
    const PayloadCheck check = CheckPayload(installer.RecordNT(), installer.Record9x(), Utf8TextRules());
    const bool accepts = check.refusal == StartupRefusal::None;
    PrintLine(out, "start-up", accepts ? "accepts" : std::string("refuses: ") + RefusalText(check.refusal));
}

}  // namespace

void RunInspect(const std::string& path, std::ostream& out) {
    InstallerFile file;
    file.file = ReadFileBytes(path, MaxInstallerFileSize);
    if (file.file.size > MaxInstallerFileSize) throw ToolError(path + " is too large to inspect");
    if (file.file.size == 0) throw ToolError(path + " is empty");
    const std::uint8_t mz[2] = {'M', 'Z'};
    if (!file.Bytes().StartsWith(mz, sizeof mz))
        throw ToolError(path + " is neither a DLL nor an installer: it does not begin with \"MZ\"");

    const SlotLayoutError error = LocateSlots(file.Bytes(), file.slots);
    switch (error) {
        case SlotLayoutError::None: InspectInstaller(file, out); return;
        case SlotLayoutError::NotPe32:
        case SlotLayoutError::MissingSection: PrintIdentity(out, ReadIdentity(file.Bytes())); return;
        case SlotLayoutError::DuplicateSection:
        case SlotLayoutError::BadSection: break;
    }
    throw ToolError(path + " looks like an installer of this project, but " + SlotLayoutErrorText(error));
}
