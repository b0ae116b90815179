#include "app/NameMatcher.h"

#include <algorithm>
#include <cstring>

namespace bestitem {
namespace {

bool isHigh(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

char folded(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The length of the character at `at`: two bytes from a high byte, unless the
// name ends there.
std::size_t characterLength(std::string_view text, std::size_t at) {
    return isHigh(text[at]) && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

NameMatcher::NameMatcher(std::string_view gbkPattern, Extent extent)
    : whole_(extent == Extent::WholeText) {
    Segment segment;
    for (std::size_t at = 0; at < gbkPattern.size();) {
        const std::size_t length = characterLength(gbkPattern, at);
        trailingStar_ = length == 1 && gbkPattern[at] == '*';
        if (trailingStar_) {
            wildcards_ = true;
            leadingStar_ = leadingStar_ || at == 0;
            segments_.push_back(std::move(segment));
            segment.clear();
        } else {
            Character character{{folded(gbkPattern[at]), length == 2 ? gbkPattern[at + 1] : '\0'},
                                static_cast<std::uint8_t>(length)};
            if (length == 1 && gbkPattern[at] == '?') {
                wildcards_ = true;
                character.length = 0;
            }
            characters_.push_back(character);
            segment.push_back(character);
        }
        at += length;
    }
    segments_.push_back(std::move(segment));
    const bool letters = std::any_of(gbkPattern.begin(), gbkPattern.end(), [](char byte) {
        return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    });
    // Matching bytes are matching characters only when every character of the
    // pattern is whole: not when it ends in a high byte without its partner.
    const bool wholeCharacters = characters_.empty() || characters_.back().length != 1 ||
                                 !isHigh(characters_.back().bytes[0]);
    if (!wildcards_ && !letters && wholeCharacters && !whole_) {
        literal_ = gbkPattern;
    }
    const Segment* shapeText = nullptr;
    if (whole_ && segments_.size() == 1) {
        shape_ = Shape::Whole;
        shapeText = &segments_[0];
    } else if (segments_.size() == 2 && !leadingStar_ && trailingStar_ && segments_[1].empty()) {
        shape_ = Shape::Prefix;
        shapeText = &segments_[0];
    } else if (segments_.size() == 3 && leadingStar_ && trailingStar_ && segments_[0].empty() &&
               segments_[2].empty()) {
        shape_ = Shape::Infix;
        shapeText = &segments_[1];
    } else if (segments_.size() == 2 && leadingStar_ && !trailingStar_ && segments_[0].empty() &&
               std::none_of(segments_[1].begin(), segments_[1].end(),
                            [](const Character& character) { return character.length == 0; })) {
        shape_ = Shape::Suffix;
        shapeText = &segments_[1];
        for (const Character& character : segments_[1]) {
            suffixBytes_ += character.length;
        }
    }
    if (shapeText != nullptr) {
        shapeBytesExact_ = true;
        for (const Character& character : *shapeText) {
            const char first = character.bytes[0];
            shapeBytesExact_ = shapeBytesExact_ && character.length != 0 &&
                               !(first >= 'a' && first <= 'z') &&
                               !(character.length == 1 && isHigh(first));
            shapeBytes_.append(character.bytes, character.length);
        }
    }
    if (wildcards_) {
        characters_.push_back(Character{{'*', 0}, 1});  // a pattern of stars is not empty
    }
}

namespace {

// Whether `segment` matches the characters of `name` from `at`; on a match,
// `end` is the byte behind the last matched character.
template <class Segment>
bool matchesAt(const Segment& segment, std::string_view name, std::size_t at, std::size_t& end) {
    for (const auto& character : segment) {
        if (at >= name.size()) {
            return false;
        }
        const std::size_t length = characterLength(name, at);
        if (character.length != 0) {
            if (character.length != length) {
                return false;
            }
            if (length == 1
                    ? folded(name[at]) != character.bytes[0]
                    : name[at] != character.bytes[0] || name[at + 1] != character.bytes[1]) {
                return false;
            }
        }
        at += length;
    }
    end = at;
    return true;
}

}  // namespace

bool NameMatcher::matches(std::string_view gbkName) const {
    if (shapeBytesExact_) {
        return matchesShapeBytes(gbkName);
    }
    std::size_t end = 0;
    switch (shape_) {
        case Shape::Whole:
            return matchesAt(segments_[0], gbkName, 0, end) && end == gbkName.size();
        case Shape::Prefix:
            return matchesAt(segments_[0], gbkName, 0, end);
        case Shape::Infix:
            if (segments_[1].empty()) {
                return true;
            }
            for (std::size_t at = 0; at < gbkName.size(); at += characterLength(gbkName, at)) {
                if (matchesAt(segments_[1], gbkName, at, end)) {
                    return true;
                }
            }
            return false;
        case Shape::Suffix:
            return endsWith(gbkName, segments_[1]);
        case Shape::General:
            break;
    }
    if (whole_) {
        return matchesWildcards(gbkName);
    }
    if (characters_.empty()) {
        return false;
    }
    return wildcards_ ? matchesWildcards(gbkName) : containsAnywhere(gbkName);
}

bool NameMatcher::containsAnywhere(std::string_view name) const {
    std::size_t end = 0;
    for (std::size_t at = 0; at < name.size(); at += characterLength(name, at)) {
        if (matchesAt(characters_, name, at, end)) {
            return true;
        }
    }
    return false;
}

bool NameMatcher::matchesShapeBytes(std::string_view name) const {
    const std::size_t length = shapeBytes_.size();
    if (length == 0) {
        return shape_ != Shape::Whole || name.empty();
    }
    if (length > name.size()) {
        return false;
    }
    const auto equalAt = [&](std::size_t at) {
        return std::memcmp(name.data() + at, shapeBytes_.data(), length) == 0;
    };
    switch (shape_) {
        case Shape::Whole:
            return length == name.size() && equalAt(0);
        case Shape::Prefix:
            return equalAt(0);
        case Shape::Infix:
            for (std::size_t at = 0; at + length <= name.size(); at += characterLength(name, at)) {
                if (name[at] == shapeBytes_[0] && equalAt(at)) {
                    return true;
                }
            }
            return false;
        case Shape::Suffix: {
            const std::size_t start = name.size() - length;
            std::size_t at = 0;
            while (at < start) {
                at += characterLength(name, at);
            }
            return at == start && equalAt(start);
        }
        case Shape::General:
            break;
    }
    return false;
}

bool NameMatcher::endsWith(std::string_view name, const Segment& segment) const {
    if (suffixBytes_ > name.size()) {
        return false;
    }
    const std::size_t start = name.size() - suffixBytes_;
    std::size_t at = 0;
    while (at < start) {
        at += characterLength(name, at);
    }
    std::size_t end = 0;
    return at == start && matchesAt(segment, name, start, end) && end == name.size();
}

// The segments between the stars, each at its leftmost place after the one
// before: a star can take any characters, so the leftmost place never loses a
// match, and no place is tried twice.
bool NameMatcher::matchesWildcards(std::string_view name) const {
    std::size_t at = 0;
    std::size_t end = 0;
    const std::size_t last = segments_.size() - 1;
    for (std::size_t index = 0; index <= last; ++index) {
        const Segment& segment = segments_[index];
        const bool anchoredStart = index == 0 && !leadingStar_;
        const bool anchoredEnd = index == last && !trailingStar_;
        if (anchoredStart) {
            if (!matchesAt(segment, name, at, end)) {
                return false;
            }
            at = end;
            if (anchoredEnd) {
                return at == name.size();
            }
            continue;
        }
        if (anchoredEnd) {
            // The last segment sits at the end: the first place from `at` whose
            // match ends exactly there.
            for (std::size_t from = at; from <= name.size();
                 from += from < name.size() ? characterLength(name, from) : 1) {
                if (matchesAt(segment, name, from, end) && end == name.size()) {
                    return true;
                }
            }
            return false;
        }
        bool found = segment.empty();
        for (std::size_t from = at; !found && from < name.size();
             from += characterLength(name, from)) {
            if (matchesAt(segment, name, from, end)) {
                found = true;
                at = end;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

}  // namespace bestitem
