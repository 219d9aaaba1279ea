#include "platform/bounded_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit, std::chrono::milliseconds patience) {
    // Not blocking: a FIFO opens at once even with no one to write to it, and a terminal is not
    // made the program's own.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) return {std::nullopt, false, std::strerror(errno)};
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return {std::nullopt, false, std::strerror(errno)};
    if (S_ISDIR(status.st_mode)) return {std::nullopt, false, "a folder, not a file"};
    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<unsigned long long>(status.st_size) > limit) return {std::nullopt, true, {}};

    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        if (!regular) {
            // Waits for data, or for the end once a writer has come and gone (Linux reports no
            // hang-up on a FIFO that never had a writer, so this waits for one too).
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{file.Get(), POLLIN, 0};
            const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
            if (polled < 0 && errno == EINTR) continue;
            if (polled < 0) return {std::nullopt, false, std::strerror(errno)};
            if (polled == 0) {
                return {std::nullopt, false, "not a regular file, and its data did not end within " +
                                          std::to_string(patience.count()) + " ms"};
            }
        }
        const std::size_t room = limit + 1 - bytes.size();
        const ssize_t got = ::read(file.Get(), buffer, std::min(sizeof buffer, room));
        if (got == 0) return {std::move(bytes), false, {}};
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return {std::nullopt, false, std::strerror(errno)};
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > limit) return {std::nullopt, true, {}};
    }
}
