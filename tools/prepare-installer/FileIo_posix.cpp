#include "FileIo.h"

#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw ToolError("cannot " + what + " " + path + ": " + Reason(error));
}

// Closes a descriptor on every way out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("write", path, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

FileContents ReadFileBytes(const std::string& path, std::uint64_t limit) {
    // Non-blocking, so that a named pipe given by mistake cannot hang the tool.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) Fail("read", path, errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) Fail("read", path, errno);
    if (S_ISDIR(info.st_mode)) throw ToolError(path + " is a folder, not a file");
    if (!S_ISREG(info.st_mode)) throw ToolError(path + " is not a regular file");

    FileContents contents;
    contents.size = static_cast<std::uint64_t>(info.st_size);
    // Room for one byte more than expected, so that a file that grew is noticed;
    // an oversized file is read only as far as one byte past the limit.
    const bool oversized = contents.size > limit;
    const std::uint64_t expected = oversized ? limit + 1 : contents.size;
    contents.bytes.resize(static_cast<std::size_t>(oversized ? expected : expected + 1));
    std::size_t got = 0;
    while (got < contents.bytes.size()) {
        const ssize_t n = ::read(fd.Get(), contents.bytes.data() + got, contents.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("read", path, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != expected) throw ToolError(path + " changed while it was read");
    contents.bytes.resize(got);
    return contents;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string prefix = FolderOf(path) + "/." + NameOf(path) + ".tmp-" + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = prefix + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 99)) Fail("write", path, errno);
    }
    Descriptor file(fd);
    try {
        WriteAll(file.Get(), bytes, path);
        if (::fsync(file.Get()) != 0) Fail("write", path, errno);
        if (::close(file.Release()) != 0) Fail("write", path, errno);
        if (::rename(temp.c_str(), path.c_str()) != 0) Fail("write", path, errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}
