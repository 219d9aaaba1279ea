#include "platform/qt/qt_platform.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <xcb/xcb.h>

namespace {

// Whether the X server that DISPLAY names accepts a connection; what went wrong, if not.
std::string TryX11() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) return {};
    return "DISPLAY=" + std::string(display) + " cannot be reached";
}

// Whether the Wayland compositor's socket accepts a connection, found as libwayland finds it:
// WAYLAND_DISPLAY (wayland-0 when unset), a name in XDG_RUNTIME_DIR or an absolute path.
std::string TryWayland() {
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') {
        return {};  // a connection handed down by the compositor itself
    }
    const char* variable = std::getenv("WAYLAND_DISPLAY");
    const std::string name = variable != nullptr && *variable != '\0' ? variable : "wayland-0";
    const std::string shown = variable != nullptr && *variable != '\0' ? "WAYLAND_DISPLAY=" + name
                                                                        : "WAYLAND_DISPLAY is not set and wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') return shown + " cannot be reached: XDG_RUNTIME_DIR is not set";
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return shown + " cannot be reached: its path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return shown + " cannot be reached";
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected ? std::string() : shown + " cannot be reached";
}

}  // namespace

std::string ReachDisplay() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const bool choose = chosen.trimmed().isEmpty();
    bool try_x11 = choose;
    bool try_wayland = choose;
    if (!choose) {
        for (const QByteArray& entry : chosen.split(';')) {
            const qsizetype options = entry.indexOf(':');  // "wayland:options"
            const QByteArray name = (options < 0 ? entry : entry.first(options)).trimmed();
            if (name == "xcb") {
                try_x11 = true;
            } else if (name.startsWith("wayland")) {
                try_wayland = true;
            } else if (!name.isEmpty()) {
                return {};  // offscreen, vnc and the like need no display of ours
            }
        }
    }
    // In a Wayland session the window is a Wayland client, as the desktop's own windows are, even
    // though the session also offers X through Xwayland (DISPLAY); elsewhere X comes first.
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_session = wayland_display != nullptr && *wayland_display != '\0';
    struct Candidate {
        bool wanted;
        std::string (*reach)();
        const char* platform;
    };
    const Candidate x11{try_x11, TryX11, "xcb"};
    const Candidate wayland{try_wayland, TryWayland, "wayland"};
    std::vector<std::string> tried;
    for (const Candidate& candidate : wayland_session ? std::vector{wayland, x11} : std::vector{x11, wayland}) {
        if (!candidate.wanted) continue;
        tried.push_back(candidate.reach());
        if (tried.back().empty()) {
            if (choose) qputenv("QT_QPA_PLATFORM", candidate.platform);
            return {};
        }
    }
    std::string line = "no display to show the window on: ";
    for (std::size_t i = 0; i < tried.size(); ++i) line += (i == 0 ? "" : "; ") + tried[i];
    return line;  // never empty: at least one of the two was tried
}
