/*
 * Breaks the current time, or a count of seconds since the Unix epoch, into the local calendar
 * date and time with localtime_s, shifting tm's year up from 1900 and its month up from zero.
 */
#include "formats/LocalDate.h"

#include <ctime>

namespace bestitem {

LocalDate currentLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

LocalDateTime localDateTimeOf(std::int64_t secondsSinceEpoch) {
    const auto moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_s(&local, &moment);
    // Seconds and the daylight-saving flag are dropped; only hours and minutes are kept.
    return LocalDateTime{LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                         local.tm_hour, local.tm_min};
}

}  // namespace bestitem
