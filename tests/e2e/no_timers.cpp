// Preloaded into the program (LD_PRELOAD), it stands for a system with no timer to give: every
// timerfd_create and timerfd_settime fails, as when the process is out of descriptors or memory.
#include <cerrno>

struct itimerspec;

extern "C" int timerfd_create(int, int) {
    errno = EMFILE;
    return -1;
}

extern "C" int timerfd_settime(int, int, const itimerspec*, itimerspec*) {
    errno = ENOMEM;
    return -1;
}
