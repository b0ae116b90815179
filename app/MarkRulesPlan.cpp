// Rules applied to the rows of a table: which rule meets each row, the
// counts, and the marks written.
#include "app/MarkRules.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <unordered_map>

#include "app/ParallelRows.h"
#include "app/RowFields.h"

namespace bestitem {
namespace {

struct CompiledCondition {
    std::size_t field;  // 1-based
    FieldTest test;
    bool numeric;
    bool smallValue;  // numeric, and its value is small: the fast test serves
    // Of ~ and !~: the matcher called straight, without the test's other cases.
    const NameMatcher* matcher;
    bool negated;
};

// The conditions of all rules lie in one list, a rule's side by side.
struct CompiledRule {
    std::uint8_t pattern;
    std::uint32_t firstCondition;  // by field: the nearest fields first
    std::uint32_t endCondition;
};

// A row's field taken apart as a number, once whichever conditions test it.
struct NumberOfField {
    std::size_t row;
    NumberKind kind;
    std::int64_t value;
};

// What "=" compares: a decimal integer by its value, any other text by its
// bytes. Two texts meet "=" exactly when their keys are the same.
struct EqualityKey {
    enum Kind : std::uint8_t { Text, Number, NegativeNumber };
    Kind kind;
    std::string_view bytes;  // the digits without leading zeros ("" for 0), or the text
    bool operator==(const EqualityKey&) const = default;
};

EqualityKey equalityKey(std::string_view text) {
    DecimalScan scan;
    if (!scanDecimal(text, scan)) {
        return {EqualityKey::Text, text};
    }
    std::string_view digits = scan.digits;
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const bool negative = scan.negative && !digits.empty();
    return {negative ? EqualityKey::NegativeNumber : EqualityKey::Number, digits};
}

struct EqualityKeyHash {
    std::size_t operator()(const EqualityKey& key) const {
        return std::hash<std::string_view>{}(key.bytes) ^ key.kind;
    }
};

// Lists of rules by a number of at most kSmallDigits digits, in one array of
// slots: a row's field, taken apart once, is looked up without hashing bytes.
class RulesByNumber {
public:
    void add(std::int64_t value, std::size_t rule) {
        auto [at, added] = listByValue_.try_emplace(value, lists_.size());
        if (added) {
            lists_.emplace_back();
        }
        lists_[at->second].push_back(rule);
    }
    // After the last add.
    void seal() {
        if (lists_.empty()) {
            return;
        }
        const std::size_t slots = std::bit_ceil(lists_.size() * 2);
        shift_ = 64 - std::countr_zero(slots);
        slots_.assign(slots, Slot{0, kEmpty});
        for (const auto& [value, list] : listByValue_) {
            std::size_t at = slotOf(value);
            while (slots_[at].list != kEmpty) {
                at = (at + 1) & (slots - 1);
            }
            slots_[at] = Slot{value, static_cast<std::uint32_t>(list)};
        }
        listByValue_.clear();
    }
    const std::vector<std::size_t>* find(std::int64_t value) const {
        if (slots_.empty()) {
            return nullptr;
        }
        for (std::size_t at = slotOf(value);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.list == kEmpty) {
                return nullptr;
            }
            if (slot.value == value) {
                return &lists_[slot.list];
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        std::int64_t value;
        std::uint32_t list;
    };
    std::size_t slotOf(std::int64_t value) const {
        // Fibonacci hashing: the top bits of the product mix every bit of the value.
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    std::unordered_map<std::int64_t, std::size_t> listByValue_;  // until seal()
    std::vector<std::vector<std::size_t>> lists_;
    std::vector<Slot> slots_;
    int shift_ = 63;
};

// The rules whose first "=" condition is on one field, by that condition's
// value: a row tries only those whose value its field has, so a list of item
// ids costs a look-up a row rather than a test a rule. Small numbers are
// looked up by value, other texts by their key.
struct EqualityIndex {
    std::size_t field;
    RulesByNumber rulesByNumber;
    std::unordered_map<EqualityKey, std::vector<std::size_t>, EqualityKeyHash> rulesByValue;

    void add(std::string_view value, std::size_t rule) {
        std::int64_t number = 0;
        if (smallDecimal(value, number) == NumberKind::Small) {
            rulesByNumber.add(number, rule);
        } else {
            rulesByValue[equalityKey(value)].push_back(rule);
        }
    }
};

// Rows per step between progress reports: about this many condition tests.
constexpr std::size_t kTestsPerStep = std::size_t{1} << 24;
constexpr std::size_t kChunksPerStep = 16;

}  // namespace

void RuleRows::append(const RuleRows& later) {
    list_.insert(list_.end(), later.list_.begin(), later.list_.end());
    count_ += later.count_;
}

void RuleRows::settle(std::size_t rows) {
    const std::size_t words = (rows + 63) / 64;
    if (isDense() || list_.size() < words * 2) {
        return;
    }
    bits_.assign(words, 0);
    for (const std::uint32_t row : list_) {
        bits_[row / 64] |= std::uint64_t{1} << (row % 64);
    }
    list_ = {};
}

LargeVector<std::size_t> RuleRows::rows() const {
    LargeVector<std::size_t> rows;
    rows.reserve(count_);
    if (!isDense()) {
        rows.assign(list_.begin(), list_.end());
        return rows;
    }
    for (std::size_t word = 0; word < bits_.size(); ++word) {
        for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1) {
            rows.push_back(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    return rows;
}

RulesPlan RulesPlan::compute(const ItemTable& table, const std::vector<MarkRule>& rules,
                             std::optional<std::size_t> skippedRow, const RulesProgress& progress,
                             std::vector<RuleRows>* rowsByRule) {
    RulesPlan plan;
    const std::size_t rows = table.rowCount();
    plan.bitsByRow_.assign(rows, kKeep);
    plan.touched_ = {rows, 0};
    std::vector<CompiledRule> compiled;
    std::vector<CompiledCondition> compiledConditions;
    std::vector<EqualityIndex> indexes;
    std::vector<std::size_t> scanned;  // rules no index holds, tried on every row
    std::size_t scannedConditions = 0;
    std::size_t highestField = 0;
    for (const MarkRule& rule : rules) {
        plan.result_.rules.push_back({rule.line, rule.level, 0});
        compiled.push_back(CompiledRule{markPattern(rule.level), 0, 0});
        // The conditions all have to hold, so their order is free: the nearest
        // fields first, and a row's record is often scanned no further.
        std::vector<const RuleCondition*> conditions;
        for (const RuleCondition& condition : rule.conditions) {
            conditions.push_back(&condition);
            highestField = std::max(highestField, condition.field);
        }
        // By field, in file order within a field (the conditions lie in file order).
        std::sort(conditions.begin(), conditions.end(),
                  [](const RuleCondition* left, const RuleCondition* right) {
                      return left->field != right->field ? left->field < right->field
                                                         : left < right;
                  });
        const auto looked = std::find_if(conditions.begin(), conditions.end(), [](auto* condition) {
            return condition->op == FieldOperator::Equal;
        });
        const std::size_t index = compiled.size() - 1;
        if (looked != conditions.end()) {
            const std::size_t field = (*looked)->field;
            auto byField =
                std::find_if(indexes.begin(), indexes.end(),
                             [field](const EqualityIndex& at) { return at.field == field; });
            if (byField == indexes.end()) {
                byField = indexes.insert(indexes.end(), EqualityIndex{field, {}, {}});
            }
            byField->add((*looked)->value, index);
            conditions.erase(looked);  // the look-up has tested it
        } else {
            scanned.push_back(index);
            scannedConditions += conditions.size() + 1;
        }
        compiled.back().firstCondition = static_cast<std::uint32_t>(compiledConditions.size());
        for (const RuleCondition* condition : conditions) {
            FieldTest test(condition->op, condition->value);
            const bool numeric = test.isNumeric();
            const bool smallValue = numeric && test.hasSmallValue();
            compiledConditions.push_back({condition->field, std::move(test), numeric, smallValue,
                                          nullptr, condition->op == FieldOperator::NotMatches});
        }
        compiled.back().endCondition = static_cast<std::uint32_t>(compiledConditions.size());
    }
    for (EqualityIndex& lookup : indexes) {
        lookup.rulesByNumber.seal();
    }
    // Now that the conditions stay where they are.
    for (CompiledCondition& condition : compiledConditions) {
        condition.matcher = condition.test.matcher();
    }
    // A cache line each: the parts run at once.
    struct alignas(64) Part {
        std::vector<std::size_t> counts;
        std::vector<RuleRows> rowsByRule;  // when the caller asks for them
        std::size_t rowsMet = 0;
        std::size_t rowsChanged = 0;
        RowSpan touched;
    };
    constexpr std::size_t kNoRule = SIZE_MAX;
    const auto markRows = [&](Part& part, std::size_t first, std::size_t end) {
        RowFieldCursor fields(table, highestField);
        std::vector<NumberOfField> numberList(highestField + 1,
                                              NumberOfField{end, NumberKind::None, 0});
        // Plain pointers: the stores to the counts may not touch them.
        NumberOfField* const numbers = numberList.data();
        std::size_t* const counts = part.counts.data();
        const CompiledRule* const rulesAt = compiled.data();
        const CompiledCondition* const conditionsAt = compiledConditions.data();
        for (std::size_t row = first; row < end; ++row) {
            if (row == skippedRow) {
                continue;
            }
            fields.moveTo(row);
            const auto numberOf = [&](std::size_t field, TextView text) -> const NumberOfField& {
                NumberOfField& number = numbers[field];
                if (number.row != row) {
                    number.row = row;
                    number.kind = smallDecimal(text, number.value);
                }
                return number;
            };
            const auto meets = [&](const CompiledCondition& condition)
                __attribute__((always_inline)) {
                const TextView text = fields.field(condition.field);
                if (condition.smallValue) {
                    const NumberOfField& number = numberOf(condition.field, text);
                    if (number.kind == NumberKind::Small) {
                        return condition.test.meetsSmall(number.value);
                    }
                }
                if (condition.matcher != nullptr) {
                    return condition.matcher->matches(text) != condition.negated;
                }
                // Texts, large numbers, and fields that are no numbers (for = and !=).
                return condition.test.meets(text);
            };
            // Inlined: a call a rule a row was a tenth of the work.
            const auto holds = [&](std::size_t index) __attribute__((always_inline)) {
                const CompiledRule& rule = rulesAt[index];
                bool met = true;
                for (std::size_t next = rule.firstCondition; next < rule.endCondition && met;
                     ++next) {
                    met = meets(conditionsAt[next]);
                }
                counts[index] += met ? 1 : 0;
                if (met && rowsByRule != nullptr) {
                    part.rowsByRule[index].add(row);
                }
                return met;
            };
            // Whether a rule holds is counted, not branched on: it is as good as random.
            std::size_t last = kNoRule;
            for (const std::size_t index : scanned) {
                last = holds(index) ? index : last;
            }
            for (const EqualityIndex& lookup : indexes) {
                const TextView text = fields.field(lookup.field);
                const NumberOfField& number = numberOf(lookup.field, text);
                const std::vector<std::size_t>* found = nullptr;
                if (number.kind == NumberKind::Small) {
                    found = lookup.rulesByNumber.find(number.value);
                } else if (!lookup.rulesByValue.empty()) {
                    const auto byValue = lookup.rulesByValue.find(equalityKey(text));
                    found = byValue == lookup.rulesByValue.end() ? nullptr : &byValue->second;
                }
                if (found == nullptr) {
                    continue;
                }
                for (const std::size_t rule : *found) {
                    if (holds(rule) && (last == kNoRule || rule > last)) {
                        last = rule;
                    }
                }
            }
            if (last != kNoRule) {
                const std::uint8_t bits = rulesAt[last].pattern;
                plan.bitsByRow_[row] = bits;
                ++part.rowsMet;
                part.rowsChanged += bits != table.markBits(row) ? 1 : 0;
                part.touched.first = std::min(part.touched.first, row);
                part.touched.end = row + 1;
            }
        }
    };
    // Steps of rows, each over the parts at once; between them the progress
    // hears of it, on this thread, and may stop the work.
    const std::size_t testsPerRow = scannedConditions + indexes.size() + 1;
    const std::size_t mostRowsPerStep = std::max<std::size_t>(kTestsPerStep / testsPerRow, 64);
    // Steps of equal size: a short last step would run on one core.
    const std::size_t steps =
        std::max<std::size_t>((rows + mostRowsPerStep - 1) / mostRowsPerStep, 1);
    const std::size_t rowsPerStep = (rows + steps - 1) / steps;
    if (rowsByRule != nullptr) {
        rowsByRule->assign(compiled.size(), RuleRows());
    }
    for (std::size_t stepStart = 0; stepStart < rows; stepStart += rowsPerStep) {
        const std::size_t stepRows = std::min(rowsPerStep, rows - stepStart);
        // On two cores, chunks enough that neither waits long for the other.
        std::vector<Part> parts(stepRows >= kRowsForTwoParts ? kChunksPerStep : 1);
        forRowChunks(stepRows, parts.size(),
                     [&](std::size_t partIndex, std::size_t first, std::size_t end) {
                         // Made on the thread that counts in it.
                         Part part;
                         part.counts.assign(compiled.size(), 0);
                         if (rowsByRule != nullptr) {
                             part.rowsByRule.resize(compiled.size());
                         }
                         part.touched = {rows, 0};
                         markRows(part, stepStart + first, stepStart + end);
                         parts[partIndex] = std::move(part);
                     });
        for (const Part& part : parts) {
            for (std::size_t index = 0; index < compiled.size(); ++index) {
                plan.result_.rules[index].rows += part.counts[index];
                if (rowsByRule != nullptr) {
                    (*rowsByRule)[index].append(part.rowsByRule[index]);
                }
            }
            plan.result_.rowsMet += part.rowsMet;
            plan.result_.rowsChanged += part.rowsChanged;
            plan.touched_.first = std::min(plan.touched_.first, part.touched.first);
            plan.touched_.end = std::max(plan.touched_.end, part.touched.end);
        }
        if (progress && !progress(stepStart + stepRows, rows)) {
            RulesPlan stopped;
            stopped.stopped_ = true;
            return stopped;
        }
    }
    if (rowsByRule != nullptr) {
        for (RuleRows& met : *rowsByRule) {
            met.settle(rows);
        }
    }
    if (plan.touched_.first >= plan.touched_.end) {
        plan.touched_ = {};
    }
    return plan;
}

RowSpan RulesPlan::apply(ItemTable& table) const {
    for (std::size_t row = touched_.first; row < touched_.end && row < table.rowCount(); ++row) {
        if (bitsByRow_[row] != kKeep) {
            table.setMarkBits(row, bitsByRow_[row]);
        }
    }
    return touched_;
}

}  // namespace bestitem
