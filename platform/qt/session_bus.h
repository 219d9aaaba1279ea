#pragma once

#include <string>

// Whether the user has a session bus where libdbus looks for one when no address is given: a
// socket of the user's own at RUNTIME_DIR/bus (XDG_RUNTIME_DIR's), as libdbus sees it, whether
// or not a bus listens on it (libdbus then fails to connect, and starts none). None for an empty
// name.
bool UserBusAtRuntimeDir(const std::string& runtime_dir);
