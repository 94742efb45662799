// Arbitrary bytes as a plug-in image given to the preparation tool: the PE32
// test, the identity and derived names, and start-up's verdict with the
// tool's explanation of a refusal.
#include "app/StartupChecks.h"
#include "payload/PayloadSlot.h"
#include "tools/prepare-installer/PluginImage.h"
#include "tools/prepare-installer/Utf8TextRules.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > PayloadCapacity) return -1;  // the tool refuses such an image before reading it
    // An exact-size copy, so a read one byte past the end trips ASan.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ByteView image(bytes.data(), bytes.size());
    (void)IsPe32(image);
    (void)DeriveNames(ReadIdentity(image));
    // The slot record as the tool builds it, reused between runs: only the
    // bytes the last image used need clearing.
    static std::vector<std::uint8_t> record(PayloadSlotSize);
    static std::size_t lastSize = 0;
    std::memset(record.data(), 0, 4 + lastSize);
    for (unsigned i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(size >> (8 * i));
    if (size) std::memcpy(record.data() + 4, data, size);
    lastSize = size;
    const PayloadCheck check = CheckPayload(ViewOf(record), ViewOf(record), Utf8TextRules());
    if (check.refusal != StartupRefusal::None && check.refusal != StartupRefusal::NotPrepared)
        (void)ExplainRefusal(check, image);
    return 0;
}
