#pragma once

class PartOwner;
class QAccessibleInterface;
class QString;
class TLabel;

// The parts of the client area that are only read: the form's labels, its status bar and the
// news it announces. For the owner to make, once each; Qt's cache owns what is made.
// The label at an index of the form's labels.
QAccessibleInterface* NewLabelAccessible(PartOwner& owner, int index);
// The form's status (TForm::AccessibleStatus) as a status bar.
QAccessibleInterface* NewStatusBarAccessible(PartOwner& owner);
// The last thing said on request (FormAccessibility::Announce), as a notification, and its words
// as the static text inside it.
QAccessibleInterface* NewNewsAccessible(PartOwner& owner);
QAccessibleInterface* NewNewsTextAccessible(PartOwner& owner);

// What a screen reader reads for a label.
QString SpokenText(const TLabel& label);
