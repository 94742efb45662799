#include "Discovery.h"

#include "PathRules.h"
#include "payload/ByteView.h"

namespace {

constexpr DWORD RegistryBufferSize = 260;
constexpr const char ProgramFilesKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char ProgramFilesValue[] = "ProgramFilesDir";
constexpr const char ProgramFilesFallback[] = "C:\\Program Files";

}  // namespace

CString ReadRegistryString(HKEY root, const char* subKey, const char* valueName) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return CString();
    BYTE data[RegistryBufferSize];
    DWORD size = RegistryBufferSize;
    CString text;
    if (::RegQueryValueExA(key, valueName, nullptr, nullptr, data, &size) == ERROR_SUCCESS) {
        const ByteView returned(data, size <= RegistryBufferSize ? size : RegistryBufferSize);
        std::size_t length = 0;
        std::uint8_t byte = 0;
        while (returned.ReadU8(length, byte) && byte != 0) ++length;
        text = CString(reinterpret_cast<const char*>(data), length);
    }
    ::RegCloseKey(key);
    return text;
}

void DiscoverPlayerDirectories(DiscoveredDirectory (&rows)[PlayerCount]) {
    for (int row = 0; row < PlayerCount; ++row) {
        const PlayerTarget& player = PlayerTable[row];
        rows[row].directoryText =
            ContainingDirectory(ReadRegistryString(HKEY_LOCAL_MACHINE, player.registryKey, player.registryValue));
    }
    CString programFiles = ReadRegistryString(HKEY_LOCAL_MACHINE, ProgramFilesKey, ProgramFilesValue);
    if (programFiles.IsEmpty()) programFiles = ProgramFilesFallback;
    programFiles = AsDirectoryPath(programFiles);
    for (int row = 0; row < PlayerCount; ++row)
        if (rows[row].directoryText.IsEmpty()) rows[row].directoryText = programFiles + PlayerTable[row].defaultFolder;
    for (DiscoveredDirectory& row : rows) row.present = PathExists(TrimTrailingSeparators(row.directoryText));
}
