#pragma once

#include "script.h"

class VirtualClock;

namespace script {

// Carries out a command on the form through the stand-in window system, which hands the form its
// events as they are and keeps no window beyond the surface: uncovering it changes nothing, and
// maximize and restore throw std::logic_error. Snapshot and print only report what is there, and
// pattern reads a file first: they are the caller's business, and for them this does nothing. The developer tool and the model tests
// drive windows with the same commands (qt_drive.h for the form in its Qt window).
void Apply(const Command& command, TForm& form, VirtualClock& clock);

}  // namespace script
