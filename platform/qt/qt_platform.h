#pragma once

#include <memory>

#include "platform/backend.h"

// The window system through Qt, for the program's main block, which sees no Qt header.
std::unique_ptr<Backend> CreateQtBackend(int& argc, char** argv);
