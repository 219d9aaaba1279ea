#include "platform/qt/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

bool UserBusAtRuntimeDir(const std::string& runtime_dir) {
    if (runtime_dir.empty()) return false;
    struct stat status {};
    return ::stat((runtime_dir + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::getuid();
}
