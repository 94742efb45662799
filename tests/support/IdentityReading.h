// The reader's result as plain strings, for comparing in tests.
#pragma once

#include "PeImageBuilder.h"
#include "app/StartupChecks.h"

#include <ostream>
#include <string>

struct Identity {
    std::string product;
    std::string version;
    std::string original;
};

bool operator==(const Identity& a, const Identity& b);
inline bool operator!=(const Identity& a, const Identity& b) { return !(a == b); }
void PrintTo(const Identity& identity, std::ostream* out);

Identity ToIdentity(const PluginIdentity& identity);

// Runs ReadPluginIdentity on an exact-size copy of the first `count` bytes of
// `image`, starting from the strings in `given`.
Identity ReadIdentity(const pe::Bytes& image, std::size_t count, const TextRules& rules, const Identity& given = {});
inline Identity ReadIdentity(const pe::Bytes& image, const TextRules& rules, const Identity& given = {}) {
    return ReadIdentity(image, image.size(), rules, given);
}
