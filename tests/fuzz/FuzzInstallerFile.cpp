// Arbitrary bytes as an installer file the preparation tool reads: finding
// and checking both slots, then the analysis --inspect prints of what they
// hold; the certificate table.
#include "payload/SlotLocator.h"
#include "tools/prepare-installer/CertificateTable.h"
#include "tools/prepare-installer/ImageAnalysis.h"

#include <cstdint>
#include <vector>

namespace {

void ReadAsInstaller(ByteView file) {
    // What preparing reads besides the slots. (The checksum is a plain sum
    // through the bounded view: a pass over every byte of each input would
    // only slow the fuzzer down.)
    const CertificateTable table = FindCertificateTable(file);
    if (table.place == CertificateTablePlace::AtEnd && std::size_t{table.offset} + table.size != file.Size())
        __builtin_trap();  // a table at the end ends where the file ends
    InstallerSlots slots;
    if (LocateSlots(file, slots) != SlotLayoutError::None) return;
    ByteView recordNT, record9x;
    if (!file.Slice(slots.offsetNT, PayloadSlotSize, recordNT) || !file.Slice(slots.offset9x, PayloadSlotSize, record9x))
        __builtin_trap();  // LocateSlots promised both records lie inside the file
    const ImageAnalysis analysis = AnalyseSlots(recordNT, record9x);
    if ((analysis.refusal == StartupRefusal::None) != analysis.refusalReason.empty())
        __builtin_trap();  // a refusal always says why
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so a read one byte past the end trips ASan.
    const std::vector<std::uint8_t> bytes(data, data + size);
    ReadAsInstaller(ByteView(bytes.data(), bytes.size()));
    return 0;
}
