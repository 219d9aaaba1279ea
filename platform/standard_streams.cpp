#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void OpenClosedStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // Not closed on exec: a standard stream is for the programs this one starts too.
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) return;  // no /dev/null to be had: left as it is
        if (null != stream) {
            dup2(null, stream);
            close(null);
        }
    }
}
