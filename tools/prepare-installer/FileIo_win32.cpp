#include "FileIo.h"

#include "ToolError.h"

#include <windows.h>

namespace {

std::string Reason(DWORD error) {
    char text[512] = {0};
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                     text, sizeof text, nullptr);
    std::string reason(text, n);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, DWORD error) {
    throw ToolError("cannot " + what + " " + path + ": " + Reason(error));
}

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() {
        if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_h; }
    bool Close() {
        const HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE m_h;
};

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    if (separator == std::string::npos) return ".";
    if (path[separator] == ':') return path.substr(0, separator + 1) + ".";
    if (separator == 0) return path.substr(0, 1);
    if (separator == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, separator);
}

}  // namespace

FileContents ReadFileBytes(const std::string& path, std::uint64_t limit) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ToolError(path + " is a folder, not a file");
    Handle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) Fail("read", path, ::GetLastError());
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size)) Fail("read", path, ::GetLastError());

    FileContents contents;
    contents.size = static_cast<std::uint64_t>(size.QuadPart);
    // Room for one byte more than expected, so that a file that grew is noticed;
    // an oversized file is read only as far as one byte past the limit.
    const bool oversized = contents.size > limit;
    const std::uint64_t expected = oversized ? limit + 1 : contents.size;
    contents.bytes.resize(static_cast<std::size_t>(oversized ? expected : expected + 1));
    std::size_t got = 0;
    while (got < contents.bytes.size()) {
        const std::size_t left = contents.bytes.size() - got;
        const DWORD chunk = left > 0x1000000 ? 0x1000000 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::ReadFile(file.Get(), contents.bytes.data() + got, chunk, &n, nullptr))
            Fail("read", path, ::GetLastError());
        if (n == 0) break;
        got += n;
    }
    if (got != expected) throw ToolError(path + " changed while it was read");
    contents.bytes.resize(got);
    return contents;
}

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* names[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // No access rights needed to ask for identity; folders need backup semantics.
        Handle file(::CreateFileA(names[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file.Get(), &info[i])) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    char temp[MAX_PATH + 1] = {0};
    if (!::GetTempFileNameA(FolderOf(path).c_str(), "pin", 0, temp)) Fail("write", path, ::GetLastError());
    try {
        Handle file(::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE) Fail("write", path, ::GetLastError());
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t left = bytes.size() - done;
            const DWORD chunk = left > 0x1000000 ? 0x1000000 : static_cast<DWORD>(left);
            DWORD n = 0;
            if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &n, nullptr))
                Fail("write", path, ::GetLastError());
            if (n == 0) Fail("write", path, ERROR_DISK_FULL);
            done += n;
        }
        if (!::FlushFileBuffers(file.Get())) Fail("write", path, ::GetLastError());
        if (!file.Close()) Fail("write", path, ::GetLastError());
        if (!::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            Fail("write", path, ::GetLastError());
    } catch (...) {
        ::DeleteFileA(temp);
        throw;
    }
}
