// Arbitrary bytes as a plug-in image given to the preparation tool: the PE32
// test, the identity and derived names, and start-up's verdict with the
// tool's explanation of a refusal.
#include "app/StartupChecks.h"
#include "payload/PayloadSlot.h"
#include "payload/PeLayout.h"
#include "tools/prepare-installer/PluginImage.h"
#include "tools/prepare-installer/Utf8TextRules.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > PayloadCapacity) return -1;  // the tool refuses such an image before reading it
    // An exact-size copy, so a read one byte past the end trips ASan.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ByteView image(bytes.data(), bytes.size());
    (void)pe32::IsPe32(image);
    (void)DeriveNames(ReadIdentity(image));
    // The slot record as the tool builds it, by the slot writer, reused between runs.
    static std::vector<std::uint8_t> record(PayloadSlotSize);
    if (!WriteSlotRecord(record.data(), record.size(), image)) __builtin_trap();  // the size was checked above
    const PayloadCheck check = CheckPayload(ViewOf(record), ViewOf(record), Utf8TextRules());
    if (check.refusal != StartupRefusal::None && check.refusal != StartupRefusal::NotPrepared)
        (void)ExplainRefusal(check, image);
    return 0;
}
