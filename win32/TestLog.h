#pragma once

#include <string>

namespace bestitem::win32 {

// Lines for the end-to-end test, appended to the file that BESTITEM_TEST_LOG
// names, so the test can wait for events instead of sleeping. Nothing is
// written when the variable is not set.
void testLog(const std::string& line);

}  // namespace bestitem::win32
