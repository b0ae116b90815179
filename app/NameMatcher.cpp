#include "app/NameMatcher.h"

#include <algorithm>

namespace bestitem {
namespace {

bool isHigh(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

bool isLatinLetter(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

char folded(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The length of the character at `at`: two bytes from a high byte, unless the
// text ends there.
std::size_t characterLength(std::string_view text, std::size_t at) {
    return isHigh(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// Byte by byte: the pieces are short, and rules test millions of fields, for
// which a call of memcmp costs more than the comparing.
bool sameBytes(const char* left, const char* right, std::size_t count) {
    for (std::size_t at = 0; at < count; ++at) {
        if (left[at] != right[at]) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t kStackWords = 16;  // a segment of up to 1,024 characters

}  // namespace

NameMatcher::Segment::Segment(std::vector<Character> characters)
    : characters_(std::move(characters)) {
    const std::size_t count = characters_.size();
    words_ = (count + 63) / 64;
    for (const Character& character : characters_) {
        minimumBytes_ += character.length == 0 ? 1 : character.length;
    }
    // Row 0: the positions of "?", which every character matches.
    masks_.assign(words_, 0);
    for (std::size_t index = 0; index < count; ++index) {
        if (characters_[index].length == 0) {
            masks_[index / 64] |= std::uint64_t{1} << (index % 64);
        }
    }
    singleByteRow_.assign(256, 0);
    auto rowFor = [this](std::uint16_t& row) {
        if (row == 0) {
            row = static_cast<std::uint16_t>(masks_.size() / words_);
            masks_.insert(masks_.end(), masks_.begin(), masks_.begin() + static_cast<long>(words_));
        }
        return row;
    };
    for (std::size_t index = 0; index < count; ++index) {
        const Character& character = characters_[index];
        std::uint16_t row = 0;
        if (character.length == 1) {
            const auto byte = static_cast<unsigned char>(character.bytes[0]);
            row = rowFor(singleByteRow_[byte]);
            if (byte >= 'a' && byte <= 'z') {
                singleByteRow_[byte - 'a' + 'A'] = row;  // either case
            }
        } else if (character.length == 2) {
            if (pairRow_.empty()) {
                pairRow_.assign(65536, 0);
            }
            const auto key =
                static_cast<std::uint16_t>(static_cast<unsigned char>(character.bytes[0]) << 8 |
                                           static_cast<unsigned char>(character.bytes[1]));
            row = rowFor(pairRow_[key]);
        } else {
            continue;
        }
        masks_[row * words_ + index / 64] |= std::uint64_t{1} << (index % 64);
    }
}

const std::uint64_t* NameMatcher::Segment::maskOf(std::string_view name, std::size_t at,
                                                  std::size_t length) const {
    std::uint16_t row = 0;
    if (length == 1) {
        row = singleByteRow_[static_cast<unsigned char>(name[at])];
    } else if (!pairRow_.empty()) {
        row = pairRow_[static_cast<std::uint16_t>(static_cast<unsigned char>(name[at]) << 8 |
                                                  static_cast<unsigned char>(name[at + 1]))];
    }
    return &masks_[row * words_];
}

bool NameMatcher::Segment::matchesAt(std::string_view name, std::size_t at,
                                     std::size_t& end) const {
    for (const Character& character : characters_) {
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

// Reads the characters from `at`, keeping which prefixes of the segment end at
// each; `stop` sees whether the whole segment does and where the character
// ends, and says when to stop. Returns where it stopped, or npos at the end.
template <class Stop>
std::size_t NameMatcher::Segment::scan(std::string_view name, std::size_t at, Stop stop) const {
    if (words_ == 1) {  // the usual case: one word of state
        const std::uint64_t lastBit = std::uint64_t{1} << (characters_.size() - 1);
        std::uint64_t state = 0;
        while (at < name.size()) {
            const std::size_t length = characterLength(name, at);
            state = ((state << 1) | 1) & *maskOf(name, at, length);
            at += length;
            if (stop((state & lastBit) != 0, at)) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    std::uint64_t stack[kStackWords];
    std::vector<std::uint64_t> heap;
    std::uint64_t* state = stack;
    if (words_ > kStackWords) {
        heap.assign(words_, 0);
        state = heap.data();
    }
    std::fill_n(state, words_, 0);
    const std::size_t lastWord = words_ - 1;
    const std::uint64_t lastBit = std::uint64_t{1} << ((characters_.size() - 1) % 64);
    while (at < name.size()) {
        const std::size_t length = characterLength(name, at);
        const std::uint64_t* mask = maskOf(name, at, length);
        for (std::size_t word = lastWord; word > 0; --word) {
            state[word] = ((state[word] << 1) | (state[word - 1] >> 63)) & mask[word];
        }
        state[0] = ((state[0] << 1) | 1) & mask[0];
        at += length;
        if (stop((state[lastWord] & lastBit) != 0, at)) {
            return at;
        }
    }
    return std::string_view::npos;
}

std::size_t NameMatcher::Segment::findFrom(std::string_view name, std::size_t at) const {
    return scan(name, at, [](bool matched, std::size_t) { return matched; });
}

bool NameMatcher::Segment::endsName(std::string_view name, std::size_t at) const {
    const std::size_t end = name.size();
    return scan(name, at, [end](bool matched, std::size_t after) {
               return matched && after == end;
           }) != std::string_view::npos;
}

std::string NameMatcher::collapseStars(std::string_view gbkPattern) {
    std::string collapsed;
    bool afterStar = false;
    for (std::size_t at = 0; at < gbkPattern.size();) {
        const std::size_t length = characterLength(gbkPattern, at);
        const bool star = length == 1 && gbkPattern[at] == '*';
        if (!(star && afterStar)) {
            collapsed.append(gbkPattern.substr(at, length));
        }
        afterStar = star;
        at += length;
    }
    return collapsed;
}

NameMatcher::NameMatcher(std::string_view gbkPattern, Mode mode) : whole_(mode == Mode::Whole) {
    std::vector<std::vector<Segment::Character>> pieces(1);
    bool stars = false;
    bool questionMarks = false;
    // Matching bytes are matching characters only when every character of the
    // pattern is whole: not when it ends in a high byte without its partner.
    bool loneHighByteAtEnd = false;
    bool letterCharacters = false;  // which match either case
    for (std::size_t at = 0; at < gbkPattern.size();) {
        const std::size_t length = characterLength(gbkPattern, at);
        const char byte = gbkPattern[at];
        empty_ = false;
        loneHighByteAtEnd = length == 1 && isHigh(byte);
        if (length == 1 && byte == '*') {
            stars = true;
            leadingStar_ = leadingStar_ || at == 0;
            if (!pieces.back().empty()) {
                pieces.emplace_back();  // a run of stars is one
            }
        } else {
            Segment::Character character{{folded(byte), length == 2 ? gbkPattern[at + 1] : '\0'},
                                         static_cast<std::uint8_t>(length)};
            if (length == 1 && byte == '?') {
                questionMarks = true;
                character.length = 0;
            }
            letterCharacters = letterCharacters || (length == 1 && isLatinLetter(byte));
            pieces.back().push_back(character);
            piece_.append(gbkPattern.substr(at, length));
        }
        at += length;
    }
    trailingStar_ = stars && pieces.back().empty();
    if (mode == Mode::Contains && !stars && !questionMarks) {
        leadingStar_ = true;  // anywhere in the name
        trailingStar_ = true;
    }
    for (std::vector<Segment::Character>& piece : pieces) {
        if (!piece.empty()) {
            segments_.emplace_back(std::move(piece));
            minimumBytes_ += segments_.back().minimumBytes();
        }
    }
    const bool letters = std::any_of(gbkPattern.begin(), gbkPattern.end(), isLatinLetter);
    if (mode == Mode::Contains && !stars && !questionMarks && !letters && !loneHighByteAtEnd) {
        literal_ = gbkPattern;
    }
    if (segments_.size() == 1 && !questionMarks && !letterCharacters) {
        if (!leadingStar_ && !trailingStar_) {
            shape_ = Shape::Exact;
        } else if (!leadingStar_) {
            shape_ = Shape::Prefix;
        } else if (!trailingStar_) {
            shape_ = Shape::Suffix;
        } else if (!loneHighByteAtEnd && piece_.size() <= kLongestInsidePiece) {
            shape_ = Shape::Inside;
        }
    }
    if (shape_ == Shape::General) {
        piece_.clear();
    }
}

// A character starts right after a byte below 0x80 and then every two bytes
// along a run of high bytes, so the piece's bytes at a character's start are
// the piece's characters there. `name` has the piece's size at least.
__attribute__((always_inline)) inline bool NameMatcher::matchesPiece(std::string_view name) const {
    const std::size_t size = piece_.size();
    switch (shape_) {
        case Shape::Exact:
            return name.size() == size && sameBytes(name.data(), piece_.data(), size);
        case Shape::Prefix:
            return sameBytes(name.data(), piece_.data(), size);
        case Shape::Suffix: {
            std::size_t start = name.size() - size;
            if (!sameBytes(name.data() + start, piece_.data(), size)) {
                return false;
            }
            std::size_t highBefore = 0;
            while (start > 0 && isHigh(name[start - 1])) {
                --start;
                ++highBefore;
            }
            return highBefore % 2 == 0;
        }
        case Shape::Inside: {
            const std::size_t lastStart = name.size() - size;
            if (name.size() <= kShortName) {
                // From character to character: every start is one to try.
                const char first = piece_[0];
                for (std::size_t at = 0; at <= lastStart; at += isHigh(name[at]) ? 2 : 1) {
                    if (name[at] == first &&
                        sameBytes(name.data() + at + 1, piece_.data() + 1, size - 1)) {
                        return true;
                    }
                }
                return false;
            }
            std::size_t character = 0;  // where a character starts
            for (std::size_t at = name.find(piece_); at != std::string_view::npos;
                 at = name.find(piece_, at + 1)) {
                while (character < at) {
                    character += characterLength(name, character);
                }
                if (character == at) {
                    return true;
                }
            }
            return false;
        }
        case Shape::General:
            break;
    }
    return matchesWhole(name);
}

bool NameMatcher::matches(std::string_view gbkName) const {
    if (empty_) {
        return whole_ && gbkName.empty();
    }
    if (gbkName.size() < minimumBytes_) {
        return false;
    }
    return shape_ == Shape::General ? matchesWhole(gbkName) : matchesPiece(gbkName);
}

// The segments between the stars, each at its leftmost place after the one
// before: a star can take any characters, so the leftmost place never loses a
// match, and no place is tried twice.
bool NameMatcher::matchesWhole(std::string_view name) const {
    const std::size_t count = segments_.size();
    if (count == 0) {
        return true;  // stars only
    }
    std::size_t at = 0;
    std::size_t index = 0;
    if (!leadingStar_) {
        std::size_t end = 0;
        if (!segments_[0].matchesAt(name, 0, end)) {
            return false;
        }
        at = end;
        index = 1;
        if (count == 1 && !trailingStar_) {
            return at == name.size();
        }
    }
    for (; index < count; ++index) {
        if (index == count - 1 && !trailingStar_) {
            return segments_[index].endsName(name, at);
        }
        at = segments_[index].findFrom(name, at);
        if (at == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace bestitem
