#pragma once

// Reading a best-item file back, line by line. Error contract: nothing throws
// for bad input; a line that does not have the form of the file is reported as
// unreadable and carries nothing else.

#include <cstddef>
#include <cstdint>

#include "formats/TextBytes.h"

namespace bestitem {

enum class BestItemLineKind {
    Version,     // the first line: "Version=" and digits
    Entry,       // name "=" four flags
    Unreadable,  // anything else
};

struct BestItemLine {
    BestItemLineKind kind = BestItemLineKind::Unreadable;
    TextView name;           // everything before the last "=": may hold "=" and ",", may be empty
    std::uint8_t flags = 0;  // bit k: flag k ("1"), for 极品, 贵重, 拾取, 显示
};

// The form of one line, without its line break. `first` tells whether it is the
// file's first line, the only place a version line may stand.
BestItemLine parseBestItemLine(TextView line, bool first);

// A UTF-8 byte-order mark, which an editor may put before "Version=".
inline constexpr TextView kUtf8Mark = "\xEF\xBB\xBF";

// Whether a file starting with these bytes is a best-item file: "Version=",
// after an optional byte-order mark.
bool startsLikeBestItemFile(TextView head);

// The lines of a best-item text. When the first line ends with CR LF, as the
// program writes its files, lines end at CR LF only, so a name holding a lone LF
// or CR reads back whole; otherwise at LF, with a CR before it dropped. A
// byte-order mark before the first line is skipped; the empty text after a
// final line break is no line. Bytes are never converted.
class BestItemLines {
public:
    explicit BestItemLines(TextView text);
    // No line ends with LF: the file's lines end at CR alone, a form it never has.
    bool hasOnlyCarriageReturns() const { return crOnly_; }
    bool next(BestItemLine& line);
    // The 1-based number of the line `next` gave last.
    std::size_t lineNumber() const { return lineNumber_; }
    // Bytes of the text behind the lines given so far.
    std::size_t consumed() const { return position_; }

private:
    TextView text_;
    std::size_t position_ = 0;
    std::size_t lineNumber_ = 0;
    bool crLf_ = false;
    bool crOnly_ = false;
};

}  // namespace bestitem
