#pragma once

// A test of one field of a record against a value, both GBK bytes: the
// conditions of rule files and of the find window.
//
//   = !=      as numbers when both texts are decimal integers ("05" equals
//             "5", "-0" equals "0"), otherwise byte for byte
//   < <= > >= as numbers; false unless both are decimal integers
//   ~ !~      the value is a wildcard pattern the whole field must (not) match
//             (NameMatcher Whole: "*", "?", a GBK pair is one character,
//             Latin letters without regard to case)
//   Contains  as the name find: the value anywhere in the field, or with
//             wildcards the whole field; the empty value meets nothing
//
// A decimal integer is an optional "-" and then one digit or more, of any
// length: numbers are compared by their digits, nothing overflows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/NameMatcher.h"

namespace bestitem {

enum class FieldOperator : std::uint8_t {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Matches,
    NotMatches,
    Contains,
};

// A decimal integer taken apart, or nothing for any other text. Inline: rules
// take apart millions of fields.
struct DecimalInteger {
    static constexpr std::size_t kSmallDigits = 18;

    bool negative;            // never for zero
    std::string_view digits;  // without leading zeros; empty for zero
    std::int64_t value;       // when it has at most kSmallDigits digits
};

// The sign and digits of a decimal integer and their value, which wraps for
// long numbers (then it is not used); false for any other text.
struct DecimalScan {
    bool negative;
    std::string_view digits;
    std::uint64_t magnitude;
};
inline bool scanDecimal(std::string_view text, DecimalScan& scan) {
    scan.negative = !text.empty() && text.front() == '-';
    scan.digits = text.substr(scan.negative ? 1 : 0);
    if (scan.digits.empty()) {
        return false;
    }
    scan.magnitude = 0;
    for (char byte : scan.digits) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(byte)) - '0';
        if (digit > 9) {
            return false;
        }
        scan.magnitude = scan.magnitude * 10 + digit;
    }
    return true;
}

inline std::optional<DecimalInteger> decimalInteger(std::string_view text) {
    DecimalScan scan;
    if (!scanDecimal(text, scan)) {
        return std::nullopt;
    }
    std::string_view digits = scan.digits;
    while (!digits.empty() && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    const auto magnitude = static_cast<std::int64_t>(scan.magnitude);
    return DecimalInteger{scan.negative && !digits.empty(), digits,
                          scan.negative ? -magnitude : magnitude};
}

// What rules take apart of a field, in one pass: whether it is a decimal
// integer, and its value when it has at most kSmallDigits digits.
enum class NumberKind : std::uint8_t { None, Small, Large };
inline NumberKind smallDecimal(std::string_view text, std::int64_t& value) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    if (at == end) {
        return NumberKind::None;
    }
    if (static_cast<std::size_t>(end - at) > DecimalInteger::kSmallDigits) {
        DecimalScan scan;
        if (!scanDecimal(text, scan)) {
            return NumberKind::None;
        }
        if (scan.digits.size() - std::min(scan.digits.find_first_not_of('0'), scan.digits.size()) >
            DecimalInteger::kSmallDigits) {
            return NumberKind::Large;
        }
        const auto magnitude = static_cast<std::int64_t>(scan.magnitude);
        value = negative ? -magnitude : magnitude;
        return NumberKind::Small;
    }
    // The short numbers rules meet in nearly every field: one pass, one test a digit.
    std::uint64_t magnitude = 0;
    do {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
        if (digit > 9) {
            return NumberKind::None;
        }
        magnitude = magnitude * 10 + digit;
    } while (++at != end);
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return NumberKind::Small;
}

// -1, 0 or 1.
inline int compareIntegers(const DecimalInteger& left, const DecimalInteger& right) {
    if (left.digits.size() <= DecimalInteger::kSmallDigits &&
        right.digits.size() <= DecimalInteger::kSmallDigits) {
        return static_cast<int>(left.value > right.value) -
               static_cast<int>(left.value < right.value);
    }
    if (left.negative != right.negative) {
        return left.negative ? -1 : 1;
    }
    int magnitude = 0;
    if (left.digits.size() != right.digits.size()) {
        magnitude = left.digits.size() < right.digits.size() ? -1 : 1;
    } else {
        const int order = left.digits.compare(right.digits);
        magnitude = static_cast<int>(order > 0) - static_cast<int>(order < 0);
    }
    return left.negative ? -magnitude : magnitude;
}

class FieldTest {
public:
    FieldTest(FieldOperator op, std::string gbkValue);
    FieldTest(const FieldTest& other);
    FieldTest& operator=(const FieldTest& other);

    bool meets(std::string_view gbkField) const {
        if (isNumeric() && hasSmallValue()) {
            std::int64_t value = 0;
            switch (smallDecimal(gbkField, value)) {
                case NumberKind::Small:
                    return meetsSmall(value);
                case NumberKind::Large:
                    break;
                case NumberKind::None:
                    return meets(gbkField, std::nullopt);
            }
        }
        return meets(gbkField, isNumeric() ? decimalInteger(gbkField) : std::nullopt);
    }
    // For a field already taken apart (decimalInteger of it) where the
    // operator is numeric (=, !=, <, <=, >, >=). Rules test millions of
    // fields: the outcome of a comparison is looked up, not branched on.
    bool meets(std::string_view gbkField, const std::optional<DecimalInteger>& number) const {
        if (matcher_) {
            return matcher_->matches(gbkField) != negated_;
        }
        if (number && number_) {
            return ((acceptedOrders_ >> (compareIntegers(*number, *number_) + 1)) & 1) != 0;
        }
        // Not both numbers: = and != compare bytes, the others fail.
        return (op_ == FieldOperator::Equal || op_ == FieldOperator::NotEqual) &&
               (gbkField == value_) != negated_;
    }
    bool isNumeric() const { return op_ <= FieldOperator::GreaterOrEqual; }
    // For a numeric operator and a value of at most kSmallDigits digits: the
    // outcome for a field whose smallDecimal value is given.
    bool hasSmallValue() const {
        return number_ && number_->digits.size() <= DecimalInteger::kSmallDigits;
    }
    bool meetsSmall(std::int64_t fieldValue) const {
        const std::int64_t value = number_->value;
        return ((acceptedOrders_ >> (static_cast<int>(fieldValue > value) -
                                     static_cast<int>(fieldValue < value) + 1)) &
                1) != 0;
    }

    FieldOperator op() const { return op_; }
    const std::string& value() const { return value_; }
    // The matcher of ~, !~ and Contains.
    const NameMatcher* matcher() const { return matcher_ ? &*matcher_ : nullptr; }

private:
    void prepare();

    FieldOperator op_;
    std::string value_;
    std::optional<DecimalInteger> number_;  // digits point into value_
    std::optional<NameMatcher> matcher_;
    std::uint8_t acceptedOrders_ = 0;  // bit 0: less, 1: equal, 2: greater
    bool negated_ = false;             // != and !~
};

}  // namespace bestitem
