#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

// The window system through Qt, for the program's main block, which sees no Qt header.
std::unique_ptr<Backend> CreateQtBackend(const std::string& program_name);
