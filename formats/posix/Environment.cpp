/*
 * Reads an environment variable as a string, giving "" when it is unset, so unset and empty look
 * the same.
 */
#include <cstdlib>

#include "formats/Environment.h"

namespace bestitem {

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace bestitem
