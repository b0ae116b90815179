#pragma once

#include <string_view>

namespace bestitem {

// Lines for the end-to-end tests and the timing of whole-program benchmarks,
// appended to the file that BESTITEM_TEST_LOG names, each led by the seconds
// since the program started ("0.123 rows 0 3"), so a test waits for events
// instead of sleeping. Nothing is written when the variable is not set.
void logEvent(std::string_view line);
// The first event, at the top of main: "start" and the wall-clock seconds since
// 1970, which a benchmark compares with the moment it launched the process.
void logProgramStart();
bool eventLogIsOn();

}  // namespace bestitem
