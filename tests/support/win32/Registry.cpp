#include "Registry.h"

namespace {

bool KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    ::RegCloseKey(handle);
    return true;
}

}  // namespace

bool SetRegistryValue(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG result = ::RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                         static_cast<DWORD>(data.size()));
    ::RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool SetRegistryText(const std::string& key, const std::string& name, const std::string& text, DWORD type) {
    return SetRegistryValue(key, name, type, text + std::string(1, '\0'));
}

void DeleteRegistryValue(const std::string& key, const std::string& name) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(handle, name.c_str());
    ::RegCloseKey(handle);
}

ScopedRegistryValue::ScopedRegistryValue(std::string key, std::string name)
    : m_key(std::move(key)), m_name(std::move(name)) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS) {
        char data[1024];
        DWORD size = sizeof data, type = 0;
        if (::RegQueryValueExA(handle, m_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS) {
            m_had = true;
            m_type = type;
            m_data.assign(data, size);
        }
        ::RegCloseKey(handle);
    }
    for (std::size_t at = 0; at != std::string::npos;) {
        at = m_key.find('\\', at + 1);
        const std::string prefix = m_key.substr(0, at);
        if (!KeyExists(prefix)) m_created.push_back(prefix);
    }
}

ScopedRegistryValue::~ScopedRegistryValue() {
    if (m_had) {
        SetRegistryValue(m_key, m_name, m_type, m_data);
        return;
    }
    Remove();
    for (auto key = m_created.rbegin(); key != m_created.rend(); ++key) ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, key->c_str());
}
