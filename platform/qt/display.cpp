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

#include "platform/text_quote.h"

namespace {

// Names and paths from the environment, as the line shows them: quoted, escaped and cut, so
// that a hostile value gives a short line and sends nothing raw to the terminal. A socket's path
// is at most 107 bytes; longer is cut too.
constexpr std::size_t kLongestName = 40;
constexpr std::size_t kLongestPath = 120;

// Whether the X server that DISPLAY names accepts a connection; what went wrong, if not.
std::string TryX11() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) return {};
    return "DISPLAY=" + QuotedText(display, kLongestName) + " cannot be reached";
}

// Whether the Wayland compositor's socket accepts a connection, found as libwayland finds it:
// WAYLAND_DISPLAY (wayland-0 when unset), a name in XDG_RUNTIME_DIR or an absolute path.
std::string TryWayland() {
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') {
        return {};  // a connection handed down by the compositor itself
    }
    const char* variable = std::getenv("WAYLAND_DISPLAY");
    const bool named = variable != nullptr && *variable != '\0';
    const std::string name = named ? variable : "wayland-0";
    const std::string shown = named ? "WAYLAND_DISPLAY=" + QuotedText(name, kLongestName)
                                    : "WAYLAND_DISPLAY is not set and wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') return shown + " cannot be reached: XDG_RUNTIME_DIR is not set";
        path = std::string(runtime) + "/" + name;
    }
    const std::string at = " cannot be reached at " + QuotedText(path, kLongestPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return shown + at + ": the path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return shown + at;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected ? std::string() : shown + at;
}

}  // namespace

std::string ReachDisplay() {
    bool try_x11 = false;
    bool try_wayland = false;
    for (const QByteArray& entry : qgetenv("QT_QPA_PLATFORM").split(';')) {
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
    // A platform list that names none (unset, empty, ";;") leaves the choice to the program, as
    // if unset: Qt would find nothing in it to start.
    const bool choose = !try_x11 && !try_wayland;
    if (choose) try_x11 = try_wayland = true;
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
