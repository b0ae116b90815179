#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bestitem {

// Whether an item's name matches what the user searches for. Both are GBK
// bytes, taken as characters the way the code page has them: one byte below
// 0x80, or two bytes from a byte of 0x80 or above. Without wildcards the
// pattern is looked for anywhere in the name; with "*" (any characters) or "?"
// (one character) the pattern must match the whole name. Latin letters match
// without regard to case. An empty pattern matches nothing. Time per name is
// linear in the name's length for a given pattern: no backtracking.
//
// WholeText matches the whole text with or without wildcards, as field
// conditions do; there the empty pattern matches the empty text.
class NameMatcher {
public:
    enum class Extent : std::uint8_t { Anywhere, WholeText };

    explicit NameMatcher(std::string_view gbkPattern, Extent extent = Extent::Anywhere);

    bool matches(std::string_view gbkName) const;
    bool isEmpty() const { return characters_.empty(); }
    // The pattern's bytes when they are to be found exactly as they stand
    // anywhere: no wildcards, no Latin letters (which match either case), no
    // high byte without its partner at the end, not WholeText; empty otherwise.
    std::string_view literalBytes() const { return literal_; }

private:
    struct Character {
        char bytes[2];
        std::uint8_t length;  // 0: "?"
    };
    using Segment = std::vector<Character>;

    bool containsAnywhere(std::string_view name) const;
    bool matchesWildcards(std::string_view name) const;
    bool endsWith(std::string_view name, const Segment& segment) const;
    bool matchesShapeBytes(std::string_view name) const;

    std::vector<Character> characters_;  // without wildcards
    std::vector<Segment> segments_;      // between the "*", with wildcards
    std::string literal_;
    bool wildcards_ = false;
    bool whole_ = false;
    // Common shapes of patterns, matched without the general walk over the
    // segments: "text*", "*text*", and "*text" (without "?"), whose place is
    // known from its length.
    enum class Shape : std::uint8_t { General, Whole, Prefix, Infix, Suffix };
    Shape shape_ = Shape::General;
    std::size_t suffixBytes_ = 0;
    // The shape's text as bytes to compare, when bytes that match are
    // characters that match: no "?", no Latin letters, no half pair at its end.
    std::string shapeBytes_;
    bool shapeBytesExact_ = false;
    bool leadingStar_ = false;
    bool trailingStar_ = false;
};

}  // namespace bestitem
