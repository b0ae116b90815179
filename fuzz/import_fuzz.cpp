// Arbitrary bytes as a best-item file imported into a table: no crash, and every
// line but the version line is counted exactly once, applied, beyond its name's
// rows, not in the list, or unreadable; the k-th row of a name holds the flags of
// the name's k-th line, or of its last line when it has fewer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/MarksImport.h"
#include "formats/BestItemReader.h"

using namespace bestitem;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ItemTable table;
    const int rows = input.ConsumeIntegralInRange(0, 8);
    for (int row = 0; row < rows; ++row) {
        table.appendRow(std::to_string(row + 1), input.ConsumeRandomLengthString(6));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    std::size_t lines = 0;
    bool versionLine = false;
    std::map<std::string, std::vector<std::uint8_t>> linesOf;
    BestItemLines reader(text);
    for (BestItemLine line; reader.next(line);) {
        ++lines;
        versionLine = versionLine || line.kind == BestItemLineKind::Version;
        if (line.kind == BestItemLineKind::Entry) {
            check(line.flags < 16);
            linesOf[std::string(line.name)].push_back(line.flags);
        }
    }
    check(reader.consumed() == text.size());

    if (rows == 0) {
        const ImportResult result = appendImportRows(table, text);
        check(result.linesApplied + result.linesUnreadable + (versionLine ? 1 : 0) == lines);
        check(table.rowCount() == result.rowsAppended);
        return 0;
    }
    ImportPlan plan = ImportPlan::match(table, text);
    const ImportResult& result = plan.result();
    check(result.linesApplied + result.linesBeyondRows + result.linesNotInList +
              result.linesUnreadable + (versionLine ? 1 : 0) ==
          lines);
    check(result.rowsMarked + result.rowsNotInFile.size() == table.rowCount());
    plan.apply(table);
    std::map<std::string, std::size_t> rowsSeen;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const std::string name(table.name(row));
        const auto found = linesOf.find(name);
        if (found != linesOf.end()) {
            const std::size_t k = rowsSeen[name]++;
            const std::vector<std::uint8_t>& flags = found->second;
            check(table.markBits(row) == flags[std::min(k, flags.size() - 1)]);
        } else {
            check(table.markBits(row) == 0);
        }
    }
    return 0;
}
