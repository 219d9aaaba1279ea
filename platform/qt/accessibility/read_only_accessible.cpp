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
// counters, where a screen reader's status bar command finds it: over the labels' row, with no
// pixel of its own.
class StatusBarAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return owner_.HasStatusBar(); }
    QRect rect() const override {
        PixelRect row{};
        for (const TLabel* label : owner_.Form().Labels()) row = row.Empty() ? label->Bounds() : row.United(label->Bounds());
        return row.Empty() ? QRect() : ScreenRect(owner_.Client(), row);
    }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }

private:
    QString Name() const override { return FromUtf8(owner_.Form().AccessibleStatus()); }
};

// The last thing said on request (FormAccessibility::Announce), as a notification.
class NewsAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return true; }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }

private:
    QString Name() const override { return owner_.LastNews(); }
};

}  // namespace

QAccessibleInterface* NewLabelAccessible(PartOwner& owner, int index) { return new LabelAccessible(owner, index); }
QAccessibleInterface* NewStatusBarAccessible(PartOwner& owner) { return new StatusBarAccessible(owner); }
QAccessibleInterface* NewNewsAccessible(PartOwner& owner) { return new NewsAccessible(owner); }
