#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include "platform/application.h"
#include "platform/qt/qt_form.h"
#include "platform/qt/qt_timer_service.h"

namespace {

void PrepareQt() {
    // Placement is ignored under Wayland; X11 (or XWayland) honours it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The window is laid out in device pixels; scaling for the screen is the form's own business.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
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
      qt_timers_(std::make_unique<QtTimerService>()) {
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

QtBackend::~QtBackend() = default;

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

int QtBackend::ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 96 : static_cast<int>(std::lround(screen->logicalDotsPerInch()));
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
