#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bestitem {

// Whether an item's name matches what the user searches for. Both are GBK
// bytes, taken as characters the way the code page has them: one byte below
// 0x80, or two bytes from a byte of 0x80 or above. "*" stands for any
// characters and "?" for one; a run of "*" is one. Latin letters match without
// regard to case. An empty pattern matches nothing.
//
// Without wildcards the pattern is looked for anywhere in the name (Contains);
// with them, or in Whole mode, the pattern must match the whole name, and in
// Whole mode the empty pattern matches the empty name (as field conditions
// compare). Time per
// name is linear in the name's length times the longest piece between stars in
// 64-character words, whatever the pattern: no backtracking.
class NameMatcher {
public:
    enum class Mode { Contains, Whole };

    explicit NameMatcher(std::string_view gbkPattern, Mode mode = Mode::Contains);

    // The pattern with every run of "*" made one; it matches what the pattern does.
    static std::string collapseStars(std::string_view gbkPattern);

    bool matches(std::string_view gbkName) const;
    bool isEmpty() const { return empty_; }
    // The pattern's bytes when they are to be found exactly as they stand
    // anywhere in a name: Contains, no wildcards, no Latin letters (which match
    // either case) and no high byte without its partner at the end; empty otherwise.
    std::string_view literalBytes() const { return literal_; }

private:
    // The characters between two stars, searched by a bit for each character:
    // bit i of the state is set when the segment's first i + 1 characters end
    // at the character just read.
    class Segment {
    public:
        struct Character {
            char bytes[2];
            std::uint8_t length;  // 0: "?"
        };
        explicit Segment(std::vector<Character> characters);

        bool empty() const { return characters_.empty(); }
        // The fewest bytes a name needs for the segment.
        std::size_t minimumBytes() const { return minimumBytes_; }
        // Whether the segment matches the characters of `name` from `at`; on a
        // match, `end` is the byte behind the last one.
        bool matchesAt(std::string_view name, std::size_t at, std::size_t& end) const;
        // The end of the first match that starts at or after `at`; npos when none.
        std::size_t findFrom(std::string_view name, std::size_t at) const;
        // Whether a match starting at or after `at` ends at the name's end.
        bool endsName(std::string_view name, std::size_t at) const;

    private:
        template <class Stop>
        std::size_t scan(std::string_view name, std::size_t at, Stop stop) const;
        const std::uint64_t* maskOf(std::string_view name, std::size_t at,
                                    std::size_t length) const;

        std::vector<Character> characters_;
        std::size_t minimumBytes_ = 0;
        std::size_t words_ = 0;
        // Masks by character: row 0 for characters the segment does not hold
        // ("?" only), then one row per distinct character.
        std::vector<std::uint64_t> masks_;
        std::vector<std::uint16_t> singleByteRow_;  // 256 entries
        std::vector<std::uint16_t> pairRow_;        // 65536 entries, when pairs are in it
    };

    // A pattern of one piece without "?" or Latin letters, whose characters
    // match exactly when their bytes do: the name is that piece, or starts,
    // ends or holds it at a character's start. Rules test millions of fields
    // against such patterns.
    enum class Shape : std::uint8_t { General, Exact, Prefix, Suffix, Inside };
    static constexpr std::size_t kLongestInsidePiece = 16;  // bytes compared per start
    // Up to this many bytes a name is searched character by character, beyond
    // it by memchr for the piece's first byte.
    static constexpr std::size_t kShortName = 64;

    bool matchesWhole(std::string_view name) const;
    bool matchesPiece(std::string_view name) const;

    std::vector<Segment> segments_;  // between the stars
    std::string literal_;
    std::string piece_;  // of a Shape other than General
    Shape shape_ = Shape::General;
    bool empty_ = true;
    bool whole_ = false;
    bool leadingStar_ = false;
    bool trailingStar_ = false;
    std::size_t minimumBytes_ = 0;
};

}  // namespace bestitem
