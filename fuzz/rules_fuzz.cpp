// Arbitrary bytes as a rule file, NULs and control bytes too (the seeds hold
// them): the reader never crashes, refuses with a line of the file, and a file
// it accepts reads back the same once written out. The
// rules it accepts run over a few records with tricky fields, and a rule of one
// condition meets the rows the field find meets.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/FieldSearch.h"
#include "app/MarkRules.h"
#include "app/Texts.h"
#include "formats/ExportReader.h"

using namespace bestitem;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool sameRules(const std::vector<MarkRule>& left, const std::vector<MarkRule>& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t index = 0; index < left.size(); ++index) {
        if (left[index].level != right[index].level ||
            left[index].conditions != right[index].conditions) {
            return false;
        }
    }
    return true;
}

// LF, CR LF and a lone CR each end a line.
std::size_t lineEnds(const std::string& text) {
    std::size_t ends = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        ends += text[at] == '\n' ||
                        (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))
                    ? 1
                    : 0;
    }
    return ends;
}

const ItemTable& sampleTable() {
    static const ItemTable table = [] {
        ItemTable rows;
        appendExportRows(rows,
                         "1;\xB3\xA4\xBD\xA3;5;100\r\n2;\x81;;-7;x\r\n3;Sword;05;;\r\n4\r\n\r\n"
                         "5;\x95\\;99999999999999999999;a b\xB3");
        rows.appendRow("6", "Made");
        return rows;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RuleFile file = parseMarkRules(text);
    if (file.error) {
        check(file.rules.empty());
        check(file.error->line >= 1);
        check(file.error->line <= 1 + lineEnds(text));
        check(!texts::ruleErrorText(*file.error).empty());
        return 0;
    }
    // Whatever it accepts holds no byte below a space but tab, CR and LF.
    check(std::none_of(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) < 0x20 && byte != '\t' && byte != '\r' &&
                byte != '\n') ||
               byte == 0x7F;
    }));
    const RuleFile again = parseMarkRules(formatMarkRules(file.rules));
    check(!again.error);
    check(sameRules(again.rules, file.rules));

    const RulesPlan plan = RulesPlan::compute(sampleTable(), file.rules);
    check(plan.result().rules.size() == file.rules.size());
    // A rule of one condition meets the rows the field find meets.
    for (std::size_t index = 0; index < file.rules.size(); ++index) {
        const MarkRule& rule = file.rules[index];
        if (rule.conditions.size() == 1) {
            const RuleCondition& condition = rule.conditions[0];
            const FieldQuery query{condition.field, FieldTest(condition.op, condition.value)};
            check(plan.result().rules[index].rows == rowsMeeting(sampleTable(), query).size());
        }
    }
    check(plan.result().rowsMet <= sampleTable().rowCount());
    check(plan.touched().end <= sampleTable().rowCount());
    return 0;
}
