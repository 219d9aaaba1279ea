// The standard streams a program is started with closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "platform/standard_streams.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// In a child process: closes these of descriptors 0 to 2, opens what is closed and checks.
// The child's exit status says what went wrong, 0 if nothing.
int RunWithClosed(std::initializer_list<int> closed) {
    const pid_t child = fork();
    if (child == 0) {
        struct stat before[3] {};
        for (int fd = 0; fd <= 2; ++fd) {
            // A stream left open must be the one it was: each is made a pipe of its own first.
            int ends[2];
            if (pipe(ends) != 0 || dup2(fd == 0 ? ends[0] : ends[1], fd) < 0) _exit(100);
            for (const int end : ends) {
                if (end != fd) close(end);
            }
            if (fstat(fd, &before[fd]) != 0) _exit(101);
        }
        for (const int fd : closed) close(fd);
        OpenClosedStandardStreams();
        struct stat null {};
        if (stat("/dev/null", &null) != 0) _exit(102);
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat now {};
            if (fstat(fd, &now) != 0) _exit(10 + fd);  // still closed
            bool was_closed = false;
            for (const int c : closed) was_closed = was_closed || c == fd;
            if (was_closed) {
                if (!S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev) _exit(20 + fd);  // not /dev/null
                if (fcntl(fd, F_GETFD) & FD_CLOEXEC) _exit(30 + fd);  // would not reach programs it starts
                char byte = 0;
                if (fd == 0 ? read(fd, &byte, 1) != 0 : write(fd, "x", 1) != 1) _exit(40 + fd);
            } else if (!SameFile(now, before[fd])) {
                _exit(50 + fd);  // an open stream replaced
            }
        }
        const int next = open("/dev/zero", O_RDONLY);
        _exit(next > 2 ? 0 : 60);  // a file opened next lands above the standard streams
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept) {
    // The exit status: 10 + fd still closed, 20 + fd not /dev/null, 30 + fd closed on exec,
    // 40 + fd not readable or writable, 50 + fd an open one replaced, 60 a new file on 0 to 2.
    const std::initializer_list<int> cases[] = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        std::string name = "closed:";
        for (const int fd : closed) name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        EXPECT_EQ(RunWithClosed(closed), 0);
    }
}

}  // namespace
