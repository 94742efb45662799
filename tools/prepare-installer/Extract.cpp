#include "Extract.h"

#include "InstallerFile.h"
#include "ToolError.h"

#include <vector>

namespace {

struct Wanted {
    const std::string* output;
    ByteView record;
    const char* name;    // in messages
    const char* report;  // the report line's key
};

// The carried image; refuses a slot that holds none.
ByteView CarriedImage(const std::string& path, const Wanted& slot) {
    const SlotContents contents = ReadSlot(slot.record);
    if (contents.hasMarker) throw ToolError(path + " is not prepared: its " + slot.name + " slot is empty");
    if (!contents.lengthValid)
        throw ToolError(path + " is damaged: its " + slot.name + " slot's length " + std::to_string(contents.length) +
                        " is above the slot's capacity of " + std::to_string(PayloadCapacity) + " bytes");
    if (contents.length == 0) throw ToolError(path + " carries no image in its " + slot.name + " slot (length 0)");
    return contents.image;
}

// By name as well: two outputs of one name are one file before either exists.
void RefuseSameNameOrFile(const std::string& a, const std::string& b, const std::string& why) {
    if (a == b || SameFile(a, b)) throw ToolError(why);
}

}  // namespace

void RunExtract(const Options& options, std::ostream& out) {
    const std::string& path = options.installer;
    for (const std::string* output : {&options.extractNT, &options.extract9x})
        if (!output->empty())
            RefuseSameNameOrFile(*output, path, "the output " + *output + " is the installer " + path);
    if (!options.extractNT.empty() && !options.extract9x.empty())
        RefuseSameNameOrFile(options.extractNT, options.extract9x,
                             "--extract-nt and --extract-9x name the same file " + options.extractNT);

    const InstallerFile installer = ReadInstallerFile(path);
    std::vector<Wanted> wanted;
    if (!options.extractNT.empty()) wanted.push_back({&options.extractNT, installer.RecordNT(), "NT", "extracted-nt"});
    if (!options.extract9x.empty()) wanted.push_back({&options.extract9x, installer.Record9x(), "9x", "extracted-9x"});
    std::vector<std::vector<std::uint8_t>> images;
    for (const Wanted& slot : wanted) {
        const ByteView image = CarriedImage(path, slot);
        images.emplace_back(image.Size());
        image.CopyTo(images.back().data());
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        WriteFileReplacing(*wanted[i].output, images[i]);
        out << wanted[i].report << ": " << *wanted[i].output << ", " << images[i].size() << " bytes\n";
    }
}
