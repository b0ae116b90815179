#pragma once

// The names of the files a recovery copy is made of, shared by the writer
// and the search for copies left behind.

#include <cstddef>
#include <string>
#include <string_view>

namespace bestitem::recovery_names {

constexpr std::string_view kNamePrefix = "recovery-";
constexpr std::string_view kCopySuffix = ".copy";
// The copy as it was when writing began to fail: the list went on without it.
constexpr std::string_view kBehindSuffix = ".behind";
constexpr std::string_view kRowsSuffix = ".rows";
constexpr std::string_view kLogSuffix = ".log";
constexpr std::string_view kLockSuffix = ".lock";
// Damaged files are set aside under this suffix, for a look; the newest few
// sets of them are kept.
constexpr std::string_view kSetAsideSuffix = ".bad";
constexpr std::size_t kKeptSetsAside = 5;
// A copy is written (as "*.copy.new") beside its name and moved over it.
constexpr std::string_view kNewCopySuffix = ".copy.new";

inline std::string withSuffix(const std::string& base, std::string_view suffix) {
    return base + std::string(suffix);
}

}  // namespace bestitem::recovery_names
