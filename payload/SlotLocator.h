// Finding the two payload slots inside a built installer file, for the
// preparation tool and the tests that make installer copies.
//
// The slots are found through the PE section table: each must be the only
// section of its name, hold a whole PayloadSlot in its raw data and in its
// virtual size, and lie inside the file. Nothing is searched for.
#pragma once

#include "ByteView.h"
#include "PayloadSlot.h"

#include <cstddef>

struct InstallerSlots {
    std::size_t offsetNT = 0;  // file offset of the NT slot record
    std::size_t offset9x = 0;  // file offset of the 9x slot record
};

enum class SlotLayoutError {
    None,
    NotPe32,          // no MZ/PE signature, or not a 32-bit image
    MissingSection,   // a slot section is absent
    DuplicateSection, // a slot section name occurs twice
    BadSection,       // a slot section too small or outside the file
};

// A one-line description of the error, for messages.
const char* SlotLayoutErrorText(SlotLayoutError error);

// Locates both slot records in the bytes of an installer file.
SlotLayoutError LocateSlots(ByteView file, InstallerSlots& slots);
