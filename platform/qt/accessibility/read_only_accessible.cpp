#include "platform/qt/accessibility/read_only_accessible.h"

#include <vector>

#include <QAccessible>
#include <QString>
#include <QWidget>

#include "platform/form.h"
#include "platform/label.h"
#include "platform/qt/accessibility/virtual_accessible.h"
#include "platform/qt/client_area.h"

QString SpokenText(const TLabel& label) {
    return FromUtf8(label.AccessibleName.empty() ? label.Caption() : label.AccessibleName);
}

namespace {

// A part of the client area that is only read and has no parts of its own (a label, the status
// bar, the news): its name is what it says.
class ReadOnlyPart : public VirtualAccessible {
public:
    using VirtualAccessible::VirtualAccessible;

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&owner_.Client()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override {
        return text == QAccessible::Name && isValid() ? Name() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!owner_.Client().isVisible()) state.invisible = true;
        return state;
    }

protected:
    virtual QString Name() const = 0;
};

// A label: static text, its caption its name. No text interface: Qt's AT-SPI adaptor answers a
// text's GetRangeExtents by asking for every offset of the range a client names, up to 2^31 of
// them, whatever the text's length, so any text interface would let one call stop the game.
class LabelAccessible final : public ReadOnlyPart {
public:
    LabelAccessible(PartOwner& owner, int index) : ReadOnlyPart(owner), index_(index) {}

    bool isValid() const override { return Label() != nullptr; }
    QRect rect() const override { return isValid() ? ScreenRect(owner_.Client(), Label()->Bounds()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }

private:
    const TLabel* Label() const {
        const std::vector<TLabel*>& labels = owner_.Form().Labels();
        return index_ < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(index_)] : nullptr;
    }
    QString Name() const override { return SpokenText(*Label()); }

    int index_;
};

// The form's status (TForm::AccessibleStatus) as a status bar, as desktop programs show their
// counters, where a screen reader's status bar command finds it (Orca 43 looks for the role among
// the window's showing parts, script_utilities.statusBar). It has no place on the screen: Orca's
// flat review lays every part with a size onto the line where it lies (flat_review.py,
// getShowingZones), and over the labels' row it read "Generation: Paused, generation 21 21".
class StatusBarAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return owner_.HasStatusBar(); }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }

private:
    QString Name() const override { return FromUtf8(owner_.Form().AccessibleStatus()); }
};

// The last thing said on request (FormAccessibility::Announce), as a notification with no name
// and one static text, NewsTextAccessible, holding the words. Orca 43 says a notification that
// shows as its role and its name, then the labels inside it; on a braille display it shows only
// those labels, leaving out any that repeats the notification's name, and keeps that text in its
// list of notifications (default.py onShowingChanged, script_utilities.unrelatedLabels): named,
// with no label inside, the news left the display blank and an empty entry in the list.
// The notification itself is not showing, only its text: flat review (Orca 43
// script_utilities.getOnScreenObjects) would otherwise read the role's name as a part of the
// window's top line; a notification's own showing is never asked for when it is told.
class NewsAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return true; }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? owner_.NewsText() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == owner_.NewsText() ? 0 : -1;
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state = ReadOnlyPart::state();
        state.invisible = true;
        return state;
    }

private:
    QString Name() const override { return {}; }
};

// The news' words, inside the notification.
class NewsTextAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return true; }
    QAccessibleInterface* parent() const override { return owner_.News(); }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }

private:
    QString Name() const override { return owner_.LastNews(); }
};

}  // namespace

QAccessibleInterface* NewLabelAccessible(PartOwner& owner, int index) { return new LabelAccessible(owner, index); }
QAccessibleInterface* NewStatusBarAccessible(PartOwner& owner) { return new StatusBarAccessible(owner); }
QAccessibleInterface* NewNewsAccessible(PartOwner& owner) { return new NewsAccessible(owner); }
QAccessibleInterface* NewNewsTextAccessible(PartOwner& owner) { return new NewsTextAccessible(owner); }
