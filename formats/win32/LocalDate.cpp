#include "formats/LocalDate.h"

#include <ctime>

namespace bestitem {

LocalDate currentLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace bestitem
