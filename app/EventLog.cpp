#include "app/EventLog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "formats/Environment.h"

namespace bestitem {
namespace {

struct Log {
    std::filesystem::path path;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

const Log& log() {
    static const Log instance = [] {
        const std::string name = environmentVariable("BESTITEM_TEST_LOG");
        return Log{std::filesystem::path(std::u8string(name.begin(), name.end()))};
    }();
    return instance;
}

}  // namespace

bool eventLogIsOn() {
    return !log().path.empty();
}

void logEvent(std::string_view line) {
    const Log& events = log();
    if (events.path.empty()) {
        return;
    }
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - events.start;
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f ", since.count());
    // The recovery copy's thread tells of its writes too.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    std::ofstream(events.path, std::ios::app | std::ios::binary) << time << line << '\n';
}

}  // namespace bestitem
