#include "Prepare.h"

#include "InstallerFile.h"
#include "PlayerFileNames.h"
#include "PluginImage.h"
#include "ToolError.h"
#include "Utf8TextRules.h"

#include "payload/PeLayout.h"

#include <algorithm>

namespace {

void RefuseSameFile(const std::string& output, const std::string& input, const char* role) {
    if (SameFile(output, input))
        throw ToolError("the output " + output + " is the same file as the " + role + " " + input +
                        "; write the prepared installer to another file");
}

InstallerFile ReadUnpreparedInstaller(const std::string& path) {
    InstallerFile installer;
    installer.file = ReadFileBytes(path, MaxInstallerFileSize);
    if (installer.file.size > MaxInstallerFileSize)
        throw ToolError(path + " is not an installer of this project: far too large");
    const SlotLayoutError error = LocateSlots(installer.Bytes(), installer.slots);
    if (error != SlotLayoutError::None)
        throw ToolError(path + " is not an installer of this project: " + SlotLayoutErrorText(error));
    const struct {
        ByteView record;
        const char* name;
    } slots[] = {{installer.RecordNT(), "NT"}, {installer.Record9x(), "9x"}};
    for (const auto& slot : slots)
        if (!ReadSlot(slot.record).hasMarker)
            throw ToolError(path + " is already prepared (its " + slot.name +
                            " slot holds no unprepared marker); start from an unprepared installer");
    return installer;
}

FileContents ReadImage(const std::string& path) {
    FileContents image = ReadFileBytes(path, PayloadCapacity);
    CheckImageFits(path, image);
    return image;
}

void Overwrite(std::vector<std::uint8_t>& file, std::size_t offset, const std::vector<std::uint8_t>& record) {
    std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The 9x build is never read by the installer; a different name or version in
// it most likely means the wrong file was given. Only fields it has count.
std::string MixUpWarning(const std::string& path9x, const PluginIdentity& nt, const PluginIdentity& win9x) {
    const bool otherProduct = !win9x.productName.IsEmpty() && win9x.productName != nt.productName;
    const bool otherVersion = !win9x.versionText.IsEmpty() && win9x.versionText != nt.versionText;
    if (!otherProduct && !otherVersion) return "";
    return "prepare-installer: warning: " + path9x + " is \"" + ToStd(win9x.productName) + "\" " +
           ToStd(win9x.versionText) + ", the NT image \"" + ToStd(nt.productName) + "\" " + ToStd(nt.versionText) +
           " (are these builds of the same plug-in?); going on\n";
}

}  // namespace

void RunPrepare(const Options& options, std::ostream& out, std::ostream& err) {
    RefuseSameFile(options.output, options.installer, "installer");
    RefuseSameFile(options.output, options.ntImage, "NT image");
    RefuseSameFile(options.output, options.image9x, "9x image");

    const InstallerFile installer = ReadUnpreparedInstaller(options.installer);
    const FileContents imageNT = ReadImage(options.ntImage);
    const FileContents image9x = ReadImage(options.image9x);
    if (!pe32::IsPe32(ViewOf(image9x.bytes)))
        throw ToolError(options.image9x + " is not a PE32 image (a 32-bit Windows DLL)");

    const std::vector<std::uint8_t> recordNT = MakeSlotRecord(ViewOf(imageNT.bytes));
    const std::vector<std::uint8_t> record9x = MakeSlotRecord(ViewOf(image9x.bytes));
    const PayloadCheck check = CheckPayload(ViewOf(recordNT), ViewOf(record9x), Utf8TextRules());
    if (check.refusal != StartupRefusal::None)
        throw ToolError(options.ntImage + ": the installer would refuse to start with \"" +
                        RefusalText(check.refusal) + "\": " + ExplainRefusal(check, ViewOf(imageNT.bytes)));

    std::vector<std::uint8_t> prepared = installer.file.bytes;
    Overwrite(prepared, installer.slots.offsetNT, recordNT);
    Overwrite(prepared, installer.slots.offset9x, record9x);
    WriteFileReplacing(options.output, prepared);

    err << MixUpWarning(options.image9x, check.identity, ReadIdentity(ViewOf(image9x.bytes)));
    const std::string baseName = ToStd(check.baseName);
    out << "prepared: " << options.output << "\n"
        << "display-title: " << ToStd(check.displayTitle) << "\n"
        << "base-name: " << baseName << "\n";
    for (int player = 0; player < PlayerCount; ++player) {
        const PlayerFileNames names = FileNamesFor(player, baseName);
        out << names.player << " on NT: " << names.nt << "\n" << names.player << " on 9x: " << names.win9x << "\n";
    }
}
