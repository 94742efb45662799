// What is wrong with a file's layout, in words, for the tool's refusals: why
// it is not a PE32 image, what is damaged in one, what is wrong with an
// installer's slot sections. Sections are named by their number in the
// table (from 1) and their name.
#pragma once

#include "payload/ByteView.h"
#include "payload/PeLayoutCheck.h"
#include "payload/SlotLocator.h"

#include <string>

// For a fault of no PE32 image: "its optional header is PE32+ ...".
std::string NotPe32Reason(const pe32::LayoutCheck& check);

// For a fault of a PE32 image, as "damaged: " goes on: "it is cut short: ...".
std::string ImageDamage(ByteView file, const pe32::LayoutCheck& check);

// For an installer LocateSlots found damaged (DamagedImage and the slot
// sections' errors), as "damaged: " goes on.
std::string SlotDamage(ByteView file, SlotLayoutError error, const InstallerSlots& slots);

// A refusal's text: "PATH is damaged: WHAT".
inline std::string DamagedText(const std::string& path, const std::string& what) {
    return path + " is damaged: " + what;
}
