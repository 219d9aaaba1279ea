#include "platform/qt/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

bool UserBusAtRuntimeDir(const std::string& runtime_dir) {
    if (runtime_dir.empty()) return false;
    // The entry itself, not what a symbolic link there points to: libdbus 1.14 (Debian 12) takes
    // no link for a bus, even one to the user's bus socket, and autolaunches a bus of its own
    // (measured with dbus-send, tests/widget/session_bus_test.cpp).
    struct stat status {};
    return ::lstat((runtime_dir + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::getuid();
}
