#include "InstallerVariant.h"

#include "Files.h"
#include "payload/SlotLocator.h"

#include <cstdio>

namespace {

bool WriteSlot(std::vector<std::uint8_t>& file, std::size_t offset, const SlotFill& fill, std::string& error) {
    if (!fill.prepared) return true;
    const std::uint32_t length = fill.overrideLength ? fill.length : static_cast<std::uint32_t>(fill.image.size());
    const ByteView image(fill.image.data(), fill.image.size());
    // LocateSlots promised a whole record at `offset`.
    if (!WriteSlotRecord(&file[offset], file.size() - offset, image, length)) {
        error = "image larger than a slot";
        return false;
    }
    return true;
}

}  // namespace

bool MakeInstallerVariant(const std::string& installer, const std::string& output, const SlotFill& nt,
                          const SlotFill& x9, std::string& error) {
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(installer, file)) {
        error = "cannot read " + installer;
        return false;
    }
    InstallerSlots slots;
    const SlotLayoutError layout = LocateSlots(ByteView(file.data(), file.size()), slots);
    if (layout != SlotLayoutError::None) {
        error = installer + ": " + SlotLayoutErrorText(layout);
        return false;
    }
    if (!WriteSlot(file, slots.offsetNT, nt, error) || !WriteSlot(file, slots.offset9x, x9, error)) return false;
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out) {
        error = "cannot create " + output;
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        error = "cannot write " + output;
        return false;
    }
    return true;
}
