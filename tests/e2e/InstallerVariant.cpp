#include "InstallerVariant.h"

#include "Files.h"
#include "tools/prepare-installer/InstallerImage.h"

#include <cstdio>

namespace {

bool WriteSlot(std::vector<std::uint8_t>& file, std::size_t offset, const SlotFill& fill, std::string& error) {
    if (!fill.prepared) return true;
    if (fill.image.size() > PayloadCapacity) {
        error = "image larger than a slot";
        return false;
    }
    const std::uint32_t length = fill.overrideLength ? fill.length : static_cast<std::uint32_t>(fill.image.size());
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::uint8_t* area = &file[offset + 4];
    for (std::size_t i = 0; i < PayloadCapacity; ++i) area[i] = i < fill.image.size() ? fill.image[i] : 0;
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
