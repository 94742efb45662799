// Values in the real registry of the test prefix, under HKEY_LOCAL_MACHINE.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Writes one value (creating its key); `data` is stored as given, so a text
// needs its terminating zero.
bool SetRegistryValue(const std::string& key, const std::string& name, DWORD type, const std::string& data);
// A text value as programs store them: with its terminating zero.
bool SetRegistryText(const std::string& key, const std::string& name, const std::string& text, DWORD type = REG_SZ);
void DeleteRegistryValue(const std::string& key, const std::string& name);

// One value, put back as it was when the object goes: rewritten if it was
// there, removed otherwise, and the keys made for it removed again.
class ScopedRegistryValue {
public:
    ScopedRegistryValue(std::string key, std::string name);
    ~ScopedRegistryValue();
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    bool Set(const std::string& text) const { return SetRegistryText(m_key, m_name, text); }
    void Remove() const { DeleteRegistryValue(m_key, m_name); }

private:
    std::string m_key, m_name;
    bool m_had = false;
    DWORD m_type = 0;
    std::string m_data;
    std::vector<std::string> m_created;  // the keys that did not exist, outermost first
};
