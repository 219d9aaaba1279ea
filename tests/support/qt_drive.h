#pragma once

#include "script.h"

class QtFormBinding;
class VirtualClock;

namespace script {

// Carries out a command on the form in its Qt window through Qt's widgets, as a user's input
// would be; after every command the event loop has handled what the command set off. Snapshot,
// print and pattern do nothing, as in drive.h.
void Apply(const Command& command, QtFormBinding& window, VirtualClock& clock);

}  // namespace script
