// The check that decides whether libdbus finds the user's session bus at $XDG_RUNTIME_DIR/bus
// (where the program otherwise keeps libdbus from starting a bus of its own): for each kind of
// entry a runtime folder may hold there, the check's answer, and libdbus's own, read from what
// dbus-send says with no address and no display (it names autolaunch where it finds no bus).
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/qt/session_bus.h"

namespace {

// A unix socket bound at a path; listening, it accepts and closes each connection at once, as a
// bus that turns a client away (so that dbus-send does not wait on it).
class BoundSocket {
public:
    BoundSocket(const std::string& path, bool listening) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (!bound_ || !listening) return;
        bound_ = ::listen(fd_, 4) == 0;
        turning_away_ = std::thread([this] {
            while (!stopping_) {
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) ::close(client);
            }
        });
    }
    ~BoundSocket() {
        stopping_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (turning_away_.joinable()) turning_away_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool Bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
    std::atomic<bool> stopping_{false};
    std::thread turning_away_;
};

// Whether libdbus, asked for the session bus with no address and no display, goes on to autolaunch
// one (it found none at the runtime folder); none where dbus-send is not installed.
std::optional<bool> LibdbusAutolaunches(const QString& runtime_dir) {
    const QString dbus_send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbus_send.isEmpty()) return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(dbus_send, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                              QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                              QStringLiteral("org.freedesktop.DBus.Peer.Ping")});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAll()).contains(QStringLiteral("autolaunch"));
}

struct BusCase {
    const char* what;
    // Makes the entry at `bus` (in the runtime folder `dir`); what must live as long as the case
    // is kept in `keep`.
    std::function<void(const std::string& dir, const std::string& bus, std::vector<std::unique_ptr<BoundSocket>>& keep)> make;
    bool found;
};

TEST(SessionBus, FoundWhereLibdbusFindsIt) {
    const auto socket = [](bool listening) {
        return [listening](const std::string&, const std::string& bus, std::vector<std::unique_ptr<BoundSocket>>& keep) {
            keep.push_back(std::make_unique<BoundSocket>(bus, listening));
            ASSERT_TRUE(keep.back()->Bound()) << bus;
        };
    };
    const std::vector<BusCase> cases = {
        {"a socket a bus listens on", socket(true), true},
        {"a socket nobody listens on, left by a bus that ended", socket(false), true},
        {"a socket nobody may open", [&](const std::string& dir, const std::string& bus, auto& keep) {
             socket(false)(dir, bus, keep);
             ASSERT_EQ(::chmod(bus.c_str(), 0), 0);
         }, true},
        {"a socket of another user's", [&](const std::string& dir, const std::string& bus, auto& keep) {
             socket(true)(dir, bus, keep);
             // Only root can give it away (to nobody); run by another user, it stays the user's own.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::lchown(bus.c_str(), 65534, 65534), 0);
             }
         }, false},
        {"nothing", [](const std::string&, const std::string&, auto&) {}, false},
        {"a regular file", [](const std::string&, const std::string& bus, auto&) {
             const int fd = ::open(bus.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
             ASSERT_GE(fd, 0);
             ::close(fd);
         }, false},
        {"a folder", [](const std::string&, const std::string& bus, auto&) { ASSERT_EQ(::mkdir(bus.c_str(), 0700), 0); }, false},
        {"a symbolic link to a listening socket", [&](const std::string& dir, const std::string& bus, auto& keep) {
             socket(true)(dir, dir + "/real-bus", keep);
             ASSERT_EQ(::symlink((dir + "/real-bus").c_str(), bus.c_str()), 0);
         }, false},
        {"a symbolic link to nothing", [](const std::string& dir, const std::string& bus, auto&) {
             ASSERT_EQ(::symlink((dir + "/gone").c_str(), bus.c_str()), 0);
         }, false},
        {"a listening socket in a runtime folder this process may not search", [&](const std::string& dir, const std::string& bus, auto& keep) {
             socket(true)(dir, bus, keep);
             ASSERT_EQ(::chmod(dir.c_str(), 0), 0);
         }, false},
    };
    bool libdbus_asked = true;
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        // Short: a socket's path has room for 107 bytes.
        const std::string dir = QDir(temporary.path()).filePath(QStringLiteral("r")).toStdString();
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        std::vector<std::unique_ptr<BoundSocket>> keep;
        c.make(dir, dir + "/bus", keep);
        // Root may search any folder, as libdbus run by root then does.
        const std::string what = c.what;
        const bool found = c.found || (what.find("may not search") != std::string::npos && ::access(dir.c_str(), X_OK) == 0) ||
                           (what.find("another user") != std::string::npos && ::geteuid() != 0);
        EXPECT_EQ(UserBusAtRuntimeDir(dir), found);
        if (const std::optional<bool> autolaunches = LibdbusAutolaunches(QString::fromStdString(dir))) {
            EXPECT_EQ(*autolaunches, !found) << "libdbus " << (*autolaunches ? "autolaunches" : "finds a bus");
        } else {
            libdbus_asked = false;
        }
        ::chmod(dir.c_str(), 0700);  // for the temporary folder to be removed
    }
    if (!libdbus_asked) GTEST_SKIP() << "libdbus's own answers not read: no dbus-send (Debian's dbus-bin)";
}

TEST(SessionBus, NoneWithoutARuntimeFolder) {
    EXPECT_FALSE(UserBusAtRuntimeDir(""));
    EXPECT_FALSE(UserBusAtRuntimeDir("/nonexistent-runtime-folder"));
}

}  // namespace
