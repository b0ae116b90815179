/*
 * Reads best-item text as typed lines. BestItemLines picks one line-end rule in its constructor
 * from how the first line ends, then hands each line to parseBestItemLine along with whether it is
 * the first. parseBestItemLine tells a version line from a name with four flags. Names are views
 * into the given text, so that text must outlive every line taken from it. startsLikeBestItemFile
 * is a separate test on a file's first bytes only.
 */
#include "formats/BestItemReader.h"

#include <cstring>

namespace bestitem {
namespace {

constexpr TextView kVersionPrefix = "Version=";

// Empty text is not all digits, so "Version=" with nothing after it is not a version line.
bool allDigits(TextView text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "d,d,d,d" with every d "0" or "1".
bool parseFlags(TextView text, std::uint8_t& flags) {
    // Exactly seven bytes: digits at offsets 0, 2, 4 and 6 and commas at 1, 3 and 5. For example
    // "1,0,1,1" sets bits 0, 2 and 3, giving flags 13.
    if (text.size() != 7) {
        return false;
    }
    flags = 0;
    for (int k = 0; k < 4; ++k) {
        const char digit = text[static_cast<std::size_t>(2 * k)];
        if (digit != '0' && digit != '1') {
            return false;
        }
        if (k < 3 && text[static_cast<std::size_t>(2 * k + 1)] != ',') {
            return false;
        }
        flags |= static_cast<std::uint8_t>((digit - '0') << k);
    }
    return true;
}

}  // namespace

BestItemLine parseBestItemLine(TextView line, bool first) {
    BestItemLine parsed;
    // Only the first line may be a version line. A later "Version=123" falls through, and its
    // suffix "123" is not seven bytes, so the line is Unreadable.
    if (first && line.substr(0, kVersionPrefix.size()) == kVersionPrefix &&
        allDigits(line.substr(kVersionPrefix.size()))) {
        parsed.kind = BestItemLineKind::Version;
        return parsed;
    }
    // The split is at the last "=", so "a=b=1,0,0,0" gives the name "a=b", and "=0,0,0,0" gives an
    // empty name.
    const std::size_t equals = line.rfind('=');
    if (equals == TextView::npos || !parseFlags(line.substr(equals + 1), parsed.flags)) {
        return parsed;
    }
    parsed.kind = BestItemLineKind::Entry;
    parsed.name = line.substr(0, equals);
    return parsed;
}

bool startsLikeBestItemFile(TextView head) {
    // The mark is skipped here without checking for digits after "Version=".
    if (head.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        head.remove_prefix(kUtf8Mark.size());
    }
    return head.substr(0, kVersionPrefix.size()) == kVersionPrefix;
}

BestItemLines::BestItemLines(TextView text) : text_(text) {
    if (text_.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        position_ = kUtf8Mark.size();
    }
    // Only the break of the first line decides the rule used for every later line.
    const std::size_t firstLineFeed = text_.find('\n', position_);
    // The test firstLineFeed > position_ keeps the index in range when an LF is the very first
    // byte after any mark.
    crLf_ = firstLineFeed != TextView::npos && firstLineFeed > position_ &&
            text_[firstLineFeed - 1] == '\r';
    // This flag is only reported and never changes how lines are split. A text whose lines end at
    // CR alone therefore reads as one line.
    crOnly_ = firstLineFeed == TextView::npos && text_.find('\r', position_) != TextView::npos;
}

bool BestItemLines::next(BestItemLine& line) {
    if (position_ >= text_.size()) {
        return false;
    }
    const char* start = text_.data() + position_;
    const std::size_t rest = text_.size() - position_;
    std::size_t length = rest;
    std::size_t breakLength = 0;
    if (crLf_) {
        // In CR LF mode a lone LF or CR stays inside the line. When no CR LF remains, the rest of
        // the text is the last line.
        const std::size_t end = TextView(start, rest).find("\r\n");
        if (end != TextView::npos) {
            length = end;
            breakLength = 2;
        }
    } else if (const void* lineFeed = std::memchr(start, '\n', rest)) {
        length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
        breakLength = 1;
    }
    // The position moves past the whole break before any CR is trimmed, so consumed() includes a
    // dropped CR.
    position_ += length + breakLength;
    // This trim applies only in LF mode, to a CR that sits just before the LF.
    if (!crLf_ && breakLength == 1 && length > 0 && start[length - 1] == '\r') {
        --length;
    }
    ++lineNumber_;
    // lineNumber_ starts at 1 for the first line given, which is the only line parsed with first
    // set.
    line = parseBestItemLine(TextView(start, length), lineNumber_ == 1);
    return true;
}

}  // namespace bestitem
