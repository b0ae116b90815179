#pragma once

#include <string>

namespace bestitem {

// The value of an environment variable as UTF-8; empty when it is not set.
std::string environmentVariable(const char* name);

}  // namespace bestitem
