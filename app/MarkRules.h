#pragma once

// Marking rows by a rule file (UTF-8, optional BOM at the start; a line ends
// at LF, CR LF or a lone CR):
//
//   # a comment; blank lines are ignored too
//   极品 $3=5 $4>=10000
//   隐藏 $2~"*测试 *"
//
// A rule is a level word (极品 贵重 拾取 显示 隐藏) and conditions, separated by
// spaces or tabs; all conditions must hold, and a rule without conditions
// holds for every row. A condition is one token: "$", the field number (1 to
// kMaxFieldNumber), an operator (= != < <= > >= ~ !~, see FieldCondition.h)
// and the value. The value may be written in double quotes, to hold spaces or
// be empty; "" inside quotes is one quote. An unquoted value must not be empty
// nor start with an operator's character ("$3==5" is a typo more likely than
// a value "=5"; quote it to mean that). Values are compared as GBK. The value
// of < <= > >= must be a decimal integer. No line holds control characters
// other than tab, nor a BOM; a line is at most kMaxRuleLineBytes, a value at
// most kMaxRuleValueBytes as GBK.
//
// Rules apply in file order; a later rule overrides an earlier one on the rows
// it meets; rows that no rule meets keep their marks. A file with any line
// that is not a rule is refused as a whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FieldCondition.h"
#include "app/MarkHistory.h"
#include "app/Texts.h"
#include "formats/RecordFields.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

struct RuleCondition {
    std::size_t field;      // 1-based
    FieldOperator op;       // not Contains
    std::string value;      // GBK
    std::string utf8Value;  // as written in the file, for writing it back
    bool operator==(const RuleCondition& other) const {
        return field == other.field && op == other.op && value == other.value;
    }
};

struct MarkRule {
    std::size_t line;  // 1-based
    MarkLevel level;
    std::vector<RuleCondition> conditions;
    bool operator==(const MarkRule&) const = default;
};

enum class RuleErrorKind : std::uint8_t {
    NotUtf8,
    UnknownLevel,
    NotACondition,   // does not start with "$"
    BadFieldNumber,  // "$", "$0", "$x", beyond kMaxFieldNumber
    MissingOperator,
    UnknownOperator,  // "!" alone, "==", "<>", ...
    MissingValue,     // "$3=" without quotes
    UnterminatedQuote,
    TextAfterQuote,
    ValueNotGbk,
    NotAnInteger,      // the value of < <= > >=
    ControlCharacter,  // NUL and the like; `text` is "U+0000"
    ByteOrderMark,     // U+FEFF after the start of the file
    LineTooLong,       // beyond kMaxRuleLineBytes
    ValueTooLong,      // beyond kMaxRuleValueBytes GBK bytes; `text` is "$N" and the operator
};

// The work and memory a line costs stay in proportion to the file.
inline constexpr std::size_t kMaxRuleLineBytes = 64 * 1024;
inline constexpr std::size_t kMaxRuleValueBytes = texts::kMaxPatternBytes;  // as find

struct RuleError {
    std::size_t line;  // 1-based
    RuleErrorKind kind;
    std::string text;  // the piece of the line that is wrong, UTF-8
    bool operator==(const RuleError&) const = default;
};

// The rules of a file, or the first line that is not a rule.
struct RuleFile {
    std::vector<MarkRule> rules;
    std::optional<RuleError> error;  // then no rules
};

RuleFile parseMarkRules(std::string_view fileBytes);
// A rule file that reads back as the same rules (line numbers aside).
std::string formatMarkRules(const std::vector<MarkRule>& rules);
// A condition's value as a rule file writes it: in quotes where it needs them.
std::string ruleValueText(std::string_view utf8Value);

struct RuleCount {
    std::size_t line;
    MarkLevel level;
    std::size_t rows;  // rows whose fields meet all of the rule's conditions
};

struct RulesResult {
    std::vector<RuleCount> rules;  // file order
    std::size_t rowsMet = 0;       // rows some rule meets: they take its level
    std::size_t rowsChanged = 0;   // of those, rows whose marks change
};

// The rows a rule meets, ascending: as a list while they are few, as a bit a
// row (bit r % 64 of word r / 64) once that is smaller.
class RuleRows {
public:
    std::size_t count() const { return count_; }
    bool isDense() const { return !bits_.empty(); }
    const LargeVector<std::uint64_t>& bits() const { return bits_; }
    const LargeVector<std::uint32_t>& list() const { return list_; }
    // Rows must come in ascending order.
    void add(std::size_t row) {
        list_.push_back(static_cast<std::uint32_t>(row));
        ++count_;
    }
    void append(const RuleRows& later);
    // Chooses the smaller form for a table of `rows` rows.
    void settle(std::size_t rows);
    LargeVector<std::size_t> rows() const;

private:
    LargeVector<std::uint64_t> bits_;
    LargeVector<std::uint32_t> list_;
    std::size_t count_ = 0;
};

// The first phase: every row's new marks and the counts, without touching the
// table. Cheap to keep: one byte per row.
// Rows done so far and all rows; returning false stops the work.
using RulesProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class RulesPlan {
public:
    // `skippedRow`: a row no rule meets (the export's header record). When
    // `progress` answers false the plan is empty and `stopped()`.
    // `rowsByRule`, when given, receives the rows each rule meets, in file order.
    static RulesPlan compute(const ItemTable& table, const std::vector<MarkRule>& rules,
                             std::optional<std::size_t> skippedRow = std::nullopt,
                             const RulesProgress& progress = {},
                             std::vector<RuleRows>* rowsByRule = nullptr);
    bool stopped() const { return stopped_; }

    // The second phase: writes the new marks; returns the rows it may have
    // changed (the span from the first to the last row a rule met).
    RowSpan apply(ItemTable& table) const;
    RowSpan touched() const { return touched_; }
    // Those rows as `apply` will leave them.
    MarkSnapshot snapshotAfter(const ItemTable& table) const {
        return MarkSnapshot::take(table, touched_, bitsByRow_, kKeep);
    }
    const RulesResult& result() const { return result_; }

private:
    static constexpr std::uint8_t kKeep = 0xFF;

    LargeVector<std::uint8_t> bitsByRow_;  // kKeep: no rule meets the row
    RowSpan touched_;
    RulesResult result_;
    bool stopped_ = false;
};

}  // namespace bestitem
