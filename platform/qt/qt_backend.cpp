#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <xcb/xcb.h>

#include "platform/application.h"
#include "platform/qt/qt_form.h"
#include "platform/qt/qt_timer_service.h"
#include "platform/qt/x11_pointer.h"

namespace {

void PrepareQt() {
    // Placement is ignored under Wayland; X11 (or XWayland) honours it. ReachDisplay has chosen
    // already when the program's main block asked it to.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The window is laid out in logical pixels, the designed ones, and Qt shows them at the
    // screen's scale (Xft.dpi over 96 under X11) unrounded: 1.25 at 120 dpi, 1.5 at 144, 2 at 192.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    PrepareQt();
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

QtBackend::QtBackend(std::string program_name)
    : program_name_(std::move(program_name)),
      qt_argv_{program_name_.data(), nullptr},
      application_(MakeApplication(qt_argc_, qt_argv_.data())),
      qt_timers_(std::make_unique<QtTimerService>()),
      button_positions_(std::make_unique<X11ButtonPositions>()) {
    timers_ = qt_timers_.get();
    QCoreApplication::setApplicationName(QString::fromStdString(ApplicationTitleFromPath(program_name_)));
    QGuiApplication::setDesktopFileName(QStringLiteral("life"));
    // The program's icon, when the executable carries one.
    QIcon icon;
    // The small sizes a title bar and a task switcher use: Qt decodes each one at once.
    for (const int size : {16, 24, 32, 48, 64}) {
        const QString name = QStringLiteral(":/icons/life-%1.png").arg(size);
        if (QFile::exists(name)) icon.addFile(name, QSize(size, size));
    }
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

QtBackend::~QtBackend() {
    // Qt 6.4's Wayland client can deadlock when its connection is torn down: the main thread waits
    // for the connection's event thread, which waits for a read the main thread began and never
    // finishes. The windows are gone by now and the process is ending, so on Wayland the
    // application object is left to the process's end; Exit game must never hang.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) static_cast<void>(application_.release());
}

void QtBackend::UseTimers(TimerService* timers) { timers_ = timers != nullptr ? timers : qt_timers_.get(); }

QFont QtBackend::ToQFont(const TFont& font) {
    QFont result(QString::fromStdString(font.Name));
    result.setPixelSize(std::max(1, std::abs(font.Height)));
    result.setItalic(font.Italic);
    return result;
}

const QtBackend::CachedFont& QtBackend::FontFor(const TFont& font) {
    const auto key = std::make_tuple(font.Name, font.Height, font.Italic);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        const QFont qt_font = ToQFont(font);
        found = fonts_.emplace(key, CachedFont{qt_font, QFontMetrics(qt_font)}).first;
    }
    return found->second;
}

TextExtent QtBackend::MeasureText(const TFont& font, const std::string& text) {
    const QFontMetrics& metrics = FontFor(font).Metrics;
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void QtBackend::ShowErrorBox(const std::string& title, const std::string& text) {
    if (AnswerErrorBox) {
        AnswerErrorBox(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

std::unique_ptr<FormBinding> QtBackend::BindForm(TForm& form) {
    auto binding = std::make_unique<QtFormBinding>(*this, form);
    bindings_.push_back(binding.get());
    return binding;
}

QtFormBinding* QtBackend::WindowOf(const TForm& form) const {
    const auto found = std::find_if(bindings_.begin(), bindings_.end(),
                                    [&](const QtFormBinding* binding) { return &binding->Form() == &form; });
    return found == bindings_.end() ? nullptr : *found;
}

void QtBackend::Forget(const QtFormBinding& binding) {
    bindings_.erase(std::remove(bindings_.begin(), bindings_.end(), &binding), bindings_.end());
}

void QtBackend::RunMessageLoop() {
    in_message_loop_ = true;
    QApplication::exec();
    in_message_loop_ = false;
}

void QtBackend::QuitMessageLoop() {
    // Outside the loop there is nothing to end, and Qt would refuse every later nested loop.
    if (in_message_loop_) QCoreApplication::exit(0);
}

std::unique_ptr<Backend> CreateQtBackend(const std::string& program_name) {
    return std::make_unique<QtBackend>(program_name);
}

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
    std::vector<std::string> tried;
    if (try_x11) {
        tried.push_back(TryX11());
        if (tried.back().empty()) {
            if (choose) qputenv("QT_QPA_PLATFORM", "xcb");
            return {};
        }
    }
    if (try_wayland) {
        tried.push_back(TryWayland());
        if (tried.back().empty()) {
            if (choose) qputenv("QT_QPA_PLATFORM", "wayland");
            return {};
        }
    }
    std::string line = "no display to show the window on: ";
    for (std::size_t i = 0; i < tried.size(); ++i) line += (i == 0 ? "" : "; ") + tried[i];
    return line;  // never empty: at least one of the two was tried
}
