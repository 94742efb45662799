#include "IdentityReading.h"

#include "CStringText.h"
#include "TestBuffers.h"

bool operator==(const Identity& a, const Identity& b) {
    return a.product == b.product && a.version == b.version && a.original == b.original;
}

void PrintTo(const Identity& identity, std::ostream* out) {
    *out << "{product \"" << identity.product << "\", version \"" << identity.version << "\", original \""
         << identity.original << "\"}";
}

Identity ToIdentity(const PluginIdentity& identity) {
    return {Str(identity.productName), Str(identity.versionText), Str(identity.originalFileName)};
}

Identity ReadIdentity(const pe::Bytes& image, std::size_t count, const TextRules& rules, const Identity& given) {
    const ExactBuffer buffer(image, count);
    PluginIdentity identity{given.product.c_str(), given.version.c_str(), given.original.c_str()};
    ReadPluginIdentity(buffer.View(), identity, rules.decode);
    return ToIdentity(identity);
}
