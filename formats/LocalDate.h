#pragma once

#include <cstdint>

namespace bestitem {

struct LocalDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const LocalDate&) const = default;
};

// Today's date in local time.
LocalDate currentLocalDate();

struct LocalDateTime {
    LocalDate date;
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

// A moment given in seconds since 1970-01-01 00:00 UTC, in local time.
LocalDateTime localDateTimeOf(std::int64_t secondsSinceEpoch);

}  // namespace bestitem
