// Whether a file holds a sound PE32 image, laid out the way Windows maps one:
// the headers whole inside the file and inside SizeOfHeaders, the raw data of
// every section inside the file and after the headers, every section inside
// the image, and no two sections sharing bytes of the file or addresses of the
// image. The preparation tool checks an installer, and a plug-in image, with
// this before anything else reads it; the installer itself never calls it.
#pragma once

#include "ByteView.h"

#include <cstddef>
#include <cstdint>

namespace pe32 {

// Windows loads no image with more sections than this.
constexpr std::uint16_t MaxSections = 96;

// What is wrong, in the order the checks run. `found` is what the file says,
// `limit` the bound it passes; both are file offsets, sizes or addresses as
// the fault says.
enum class LayoutFault {
    None,
    // No PE32 image at all.
    NoMz,            // the file does not begin with "MZ"
    DosHeaderCut,    // the file (found bytes) ends inside the DOS header (limit bytes)
    LfanewPastEnd,   // e_lfanew (found) leaves no room for a signature in the file (limit bytes)
    NoPeSignature,   // no "PE\0\0" at e_lfanew (found)
    NotPe32Magic,    // the optional header's magic (found) is not PE32's
    // A PE32 image whose headers are damaged.
    TooManySections,           // found sections, more than MaxSections
    OptionalHeaderTooShort,    // SizeOfOptionalHeader (found) below what its fields take (limit)
    HeadersPastEnd,            // the headers end at found, past the end of the file (limit)
    SizeOfHeadersPastEnd,      // SizeOfHeaders (found) past the end of the file (limit)
    HeadersPastSizeOfHeaders,  // the headers end at found, past SizeOfHeaders (limit)
    // A PE32 image with a damaged section (`section`; `otherSection`, an earlier one, for an overlap).
    RawDataInHeaders,        // the raw data begins at found, inside the headers (SizeOfHeaders, limit)
    CutShort,                // the file ends at found, inside the raw data, which ends at limit
    RawDataPastEnd,          // the raw data begins at found, at or past the end of the file (limit)
    AddressInHeaders,        // the section's address (found) lies inside the headers (SizeOfHeaders, limit)
    AddressPastImage,        // the section's addresses end at found, past SizeOfImage (limit)
    SectionsShareBytes,      // the raw data of both holds the file's byte found
    SectionsShareAddresses,  // both take the image's address found
};

struct LayoutCheck {
    LayoutFault fault = LayoutFault::None;
    std::uint64_t found = 0;
    std::uint64_t limit = 0;
    std::size_t section = 0;       // counted from 0, in table order
    std::size_t otherSection = 0;

    // False for the faults of a file that holds no PE32 image at all.
    bool IsPe32() const;
};

// The first fault of `file`: the headers first, then each section in table
// order, each against itself and then against the sections before it.
LayoutCheck CheckLayout(ByteView file);

}  // namespace pe32
