#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_platform.h"

#include <utility>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "platform/application.h"
#include "platform/qt/qt_form.h"
#include "platform/qt/qt_timer_service.h"
#include "platform/qt/session_bus.h"
#include "platform/qt/x11/pointer.h"

namespace {

// Without a session bus, libdbus (which Qt's D-Bus uses for its accessibility bridge and the
// desktop's settings) would start one of its own through X11 autolaunch: a dbus-launch and a
// dbus-daemon that outlive the game, and a file under ~/.dbus/session-bus. The game needs no bus
// of its own making, so it tells libdbus that there is none: an address of a kind libdbus does
// not know, which it fails to connect to without starting anything.
void KeepDBusFromAutolaunching() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        UserBusAtRuntimeDir(qgetenv("XDG_RUNTIME_DIR").toStdString())) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void PrepareQt() {
    KeepDBusFromAutolaunching();
    // ReachDisplay has chosen already when the program's main block asked it to.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The window is laid out in logical pixels, the designed ones, and Qt shows them at the
    // screen's scale (Xft.dpi over 96 under X11) unrounded: 1.25 at 120 dpi, 1.5 at 144, 2 at 192.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

// The name first, then the arguments, then the null pointer that ends argv; pointing into the strings.
std::vector<char*> ArgumentVector(std::string& name, std::vector<std::string>& arguments) {
    std::vector<char*> argv{name.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    PrepareQt();
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

QtBackend::QtBackend(std::string program_name, std::vector<std::string> qt_arguments)
    : program_name_(std::move(program_name)),
      qt_arguments_(std::move(qt_arguments)),
      qt_argv_(ArgumentVector(program_name_, qt_arguments_)),
      qt_argc_(static_cast<int>(qt_argv_.size()) - 1),
      application_(MakeApplication(qt_argc_, qt_argv_.data())),
      qt_timers_(std::make_unique<QtTimerService>()),
      button_positions_(std::make_unique<X11ButtonPositions>()),
      translator_(std::make_unique<QTranslator>()) {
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
    UseLanguage(QLocale::system());
}

bool QtBackend::UseLanguage(const QLocale& locale) {
    if (translator_installed_) QCoreApplication::removeTranslator(translator_.get());
    // The build embeds translations/life_LANGUAGE.ts, compiled, as :/i18n/life_LANGUAGE.qm.
    translator_installed_ = translator_->load(locale, QStringLiteral("life"), QStringLiteral("_"), QStringLiteral(":/i18n")) &&
                            QCoreApplication::installTranslator(translator_.get());
    return translator_installed_;
}

std::string QtBackend::Translate(const char* context, const char* source_text) {
    return QCoreApplication::translate(context, source_text).toStdString();
}

QtBackend::~QtBackend() {
    // Qt 6.4's Wayland client can deadlock when its connection is torn down: the main thread waits
    // for the connection's event thread, which waits for a read the main thread began and never
    // finishes. The windows are gone by now and the process is ending, so on Wayland the
    // application object is left to the process's end; Exit game must never hang.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) static_cast<void>(application_.release());
}

void QtBackend::UseTimers(TimerService* timers) { timers_ = timers != nullptr ? timers : qt_timers_.get(); }

TextExtent QtBackend::MeasureText(const TFont& font, const std::string& text) { return fonts_.Measure(font, text); }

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
    return std::make_unique<QtFormBinding>(form, fonts_, *button_positions_);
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

std::unique_ptr<Backend> CreateQtBackend(const std::string& program_name, const std::vector<std::string>& qt_arguments) {
    return std::make_unique<QtBackend>(program_name, qt_arguments);
}

