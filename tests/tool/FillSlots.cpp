// Fills the slots of an installer copy without the preparation tool, so that
// the installer itself can be run on what the tool would refuse:
//
//   fill-slots NT.dll 9X.dll INSTALLER.exe OUT.exe
#include "HostFiles.h"
#include "payload/SlotLocator.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: fill-slots NT.dll 9X.dll INSTALLER.exe OUT.exe\n");
        return 2;
    }
    try {
        const Bytes nt = ReadBytes(argv[1]), x9 = ReadBytes(argv[2]);
        Bytes installer = ReadBytes(argv[3]);
        InstallerSlots slots;
        const SlotLayoutError error = LocateSlots(ViewOf(installer), slots);
        if (error != SlotLayoutError::None) {
            std::fprintf(stderr, "fill-slots: %s: %s\n", argv[3], SlotLayoutErrorText(error));
            return 1;
        }
        // LocateSlots promised a whole record at each offset.
        if (!WriteSlotRecord(&installer[slots.offsetNT], installer.size() - slots.offsetNT, ViewOf(nt)) ||
            !WriteSlotRecord(&installer[slots.offset9x], installer.size() - slots.offset9x, ViewOf(x9))) {
            std::fprintf(stderr, "fill-slots: an image is larger than a slot\n");
            return 1;
        }
        WriteBytes(argv[4], installer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fill-slots: %s\n", e.what());
        return 1;
    }
    return 0;
}
