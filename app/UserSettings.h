#pragma once

// What the program remembers of the user's choices between runs: the window's
// size, the columns' widths, the field columns chosen for an export's header.
// An ini file in the user's settings folder (defaultSettingsFolder), written
// whole on each save; a missing or unreadable file is no settings.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bestitem {

class UserSettings {
public:
    UserSettings() = default;
    // The settings of the file at `path`; empty path: kept nowhere.
    explicit UserSettings(std::string path);
    // The user's own: settings.ini in defaultSettingsFolder().
    static UserSettings usual();

    std::optional<std::string> value(std::string_view key) const;
    std::optional<int> number(std::string_view key) const;
    // Keys are ASCII without "=", values one line.
    void set(const std::string& key, std::string value);
    void erase(const std::string& key);

    // Writes the file, its folder made if missing; false when it could not be.
    bool save() const;

private:
    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
};

// The key of the field columns chosen for exports whose first record is this
// header ("fields.<hash>"), or for those without one.
std::string fieldColumnsKey(std::optional<std::string_view> headerRecord);

}  // namespace bestitem
