/*
 * Hands a chosen menu entry's OnClick handler to RaiseEvent.
 */
#include "platform/menu.h"

#include "platform/application.h"

void TMenuItem::Click() {
    RaiseEvent(OnClick);
}
