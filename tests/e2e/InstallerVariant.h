// Installer variants for the end-to-end tests: a copy of the built installer
// with its payload slots written directly, the way a preparation step leaves
// them, or deliberately not.
#pragma once

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

// What to write into one slot record.
struct SlotFill {
    bool prepared = false;               // false: the slot stays as built (marker in place)
    std::vector<std::uint8_t> image;     // written at the start of the area, zeros after it
    bool overrideLength = false;         // write `length` instead of the image's size
    std::uint32_t length = 0;

    static SlotFill Unprepared() { return SlotFill(); }
    static SlotFill Image(std::vector<std::uint8_t> bytes) {
        SlotFill fill;
        fill.prepared = true;
        fill.image = std::move(bytes);
        return fill;
    }
    SlotFill WithLength(std::uint32_t value) const {
        SlotFill fill = *this;
        fill.overrideLength = true;
        fill.length = value;
        return fill;
    }
};

// Copies `installer` to `output` and fills its slots. False with `error` set
// when the installer's slots cannot be found or a file cannot be written.
bool MakeInstallerVariant(const std::string& installer, const std::string& output, const SlotFill& nt,
                          const SlotFill& x9, std::string& error);
