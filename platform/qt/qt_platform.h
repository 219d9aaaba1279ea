#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

// The window system through Qt, for the program's main block, which sees no Qt header.
// `qt_arguments`: Qt's own options from the command line (CommandLine::QtArguments).
std::unique_ptr<Backend> CreateQtBackend(const std::string& program_name, const std::vector<std::string>& qt_arguments = {});

// Tries, before Qt starts, to reach a display to show the window on: in a Wayland session
// (WAYLAND_DISPLAY set) the Wayland display first, else the X display (DISPLAY) first, each by
// connecting to it, and tells Qt to use the first
// that answers. Where Qt has been given another platform (QT_QPA_PLATFORM), only the ones named
// there are tried, and a platform of another kind (offscreen) is left to Qt. Empty when Qt can
// start; else one line that says what was tried.
std::string ReachDisplay();
