// Memory figures, each measured in a process of its own so that peaks do not mix:
//   memory_probe table   bytes per row of a million-row table, names excluded
//   memory_probe export  peak memory of loading a generated export into the table
//   memory_probe empty   peak memory per record of loading 50 million empty records
//   memory_probe import  peak memory of importing a best-item file into a big table
//   memory_probe history memory of 100 undo steps of levels on all of a million rows
//   memory_probe records memory the rows' records cost beyond the rest of the table
#include <malloc.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/ExportGenerator.h"
#include "bench/SilentWindow.h"
#include "items/ItemTable.h"

using namespace bestitem;

namespace {

constexpr std::size_t kRows = 1'000'000;

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    return 0;
}

using bench::AllKeys;
using bench::SilentWindow;

struct Peak {
    double growthBytes;
    std::size_t rows;
};

// Loads the file through the program, as the load command does after its
// chooser; the growth of the peak resident memory from just before.
// The growth of the peak resident memory while `step` runs.
template <class Step>
double peakGrowth(Step step) {
    malloc_trim(0);
    const long before = statusKilobytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts here
    step();
    return static_cast<double>(statusKilobytes("VmHWM:") - before) * 1024.0;
}

Peak loadPeak(const std::string& path) {
    SilentWindow window;
    AllKeys keys;
    Program program(window, window, keys);
    const double growth = peakGrowth([&] { program.loadPath(path); });
    return {growth, program.table().rowCount()};
}

std::string probeFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("bestitem-probe-" + std::to_string(getpid()) + "-" + name))
        .string();
}

int tableBytesPerRow() {
    std::vector<std::string> names(kRows);
    std::vector<std::string_view> views;
    views.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        names[i] = std::to_string(10'000'000 + i);  // 8 bytes
        views.push_back(names[i]);
    }
    malloc_trim(0);
    const long before = statusKilobytes("VmRSS:");
    ItemTable table;
    for (std::size_t i = 0; i < kRows; ++i) {
        table.appendRow(std::to_string(i + 1), views[i]);  // one row at a time, as growth goes
    }
    const double used = static_cast<double>(statusKilobytes("VmRSS:") - before) * 1024.0;
    const double perRow = (used - kRows * 8.0) / kRows;
    std::printf("# table: %zu rows, %.1f MB resident, %.1f MB by its own count\n", table.rowCount(),
                used / 1e6, table.memoryBytes() / 1e6);
    std::printf("table_bytes_per_row_1m: %.3g B (goal: <= 48 B)\n", perRow);
    return 0;
}

int exportPeak() {
    const std::string path = probeFile("export.txt");
    std::size_t fileSize = 0;
    {
        const std::string text = bench::generateExport(kRows);
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
        fileSize = text.size();
    }
    const Peak peak = loadPeak(path);
    std::filesystem::remove(path);
    std::printf("# export %.1f MB, peak growth %.1f MB, %zu rows\n", fileSize / 1e6,
                peak.growthBytes / 1e6, peak.rows);
    std::printf("read_and_fill_peak_memory: %.3g x file size (goal: <= 1.5 x file size)\n",
                peak.growthBytes / static_cast<double>(fileSize));
    return 0;
}

int emptyRecordsPeak() {
    constexpr std::size_t kRecords = 50'000'000;
    const std::string path = probeFile("empty.txt");
    {
        std::ofstream out(path, std::ios::binary);
        std::string block;
        for (int i = 0; i < (1 << 20); ++i) {
            block += "\r\n";
        }
        std::size_t written = 0;
        while (written < kRecords) {
            const std::size_t records = std::min<std::size_t>(kRecords - written, 1 << 20);
            out.write(block.data(), static_cast<long>(records * 2));
            written += records;
        }
    }
    const double fileSize = static_cast<double>(kRecords) * 2;
    const Peak peak = loadPeak(path);
    std::filesystem::remove(path);
    std::printf("# %zu empty records (%.0f MB), peak growth %.1f MB\n", peak.rows, fileSize / 1e6,
                peak.growthBytes / 1e6);
    std::printf("empty_records_peak_bytes_per_record: %.3g B (goal: <= 30 B)\n",
                (peak.growthBytes - fileSize) / static_cast<double>(kRecords));
    return 0;
}

std::string writeExport(const char* name) {
    const std::string path = probeFile(name);
    const std::string text = bench::generateExport(kRows);
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
    return path;
}

std::string writeBestItemFile(const ItemTable& table) {
    const std::string text = bench::generateBestItemFile(table);
    const std::string path = probeFile("bestitem.ini");
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
    return path;
}

int importPeak() {
    const std::string exportPath = writeExport("import-export.txt");
    SilentWindow window;
    AllKeys keys;
    Program program(window, window, keys);
    program.loadPath(exportPath);
    const std::string bestItemPath = writeBestItemFile(program.table());
    const double fileSize = static_cast<double>(std::filesystem::file_size(bestItemPath));
    const double growth = peakGrowth([&] { program.importPath(bestItemPath); });
    std::filesystem::remove(exportPath);
    std::filesystem::remove(bestItemPath);
    std::printf("# import of a %.1f MB best-item file into %zu rows: peak growth %.1f MB\n",
                fileSize / 1e6, program.table().rowCount(), growth / 1e6);
    std::printf("import_peak_memory: %.3g x file size (goal: <= 2 x file size)\n",
                growth / fileSize);
    return 0;
}

int historyMemory() {
    const std::string exportPath = writeExport("history-export.txt");
    SilentWindow window;
    AllKeys keys;
    Program program(window, window, keys);
    program.loadPath(exportPath);
    std::filesystem::remove(exportPath);
    malloc_trim(0);
    const long before = statusKilobytes("VmRSS:");
    // F5 to F8 in turn, a hundred presses: every step changes every row.
    for (int press = 0; press < 100; ++press) {
        program.notifyKey(program.state().keys.ids[static_cast<std::size_t>(4 + press % 4)]);
    }
    malloc_trim(0);
    const double grown = static_cast<double>(statusKilobytes("VmRSS:") - before) * 1024.0;
    const double counted = static_cast<double>(program.history().memoryBytes());
    std::printf(
        "# %zu undo steps on %zu rows: %.1f MB by their own count, resident growth %.1f MB\n",
        program.history().stepCount(), program.table().rowCount(), counted / 1e6, grown / 1e6);
    std::printf("undo_history_100_steps_1m: %.3g MB (goal: <= 128 MB)\n",
                std::max(counted, grown) / 1e6);

    // The hard case: steps whose rows differ before and after, every other row
    // selected, F1 and F9 in turn; the bound of the history keeps it in check.
    for (std::size_t row = 0; row < program.table().rowCount(); row += 2) {
        window.selection.push_back(row);
    }
    for (int press = 0; press < 100; ++press) {
        program.notifyKey(program.state().keys.ids[press % 2 == 0 ? 0 : 8]);
    }
    std::printf("# 100 steps on every other row of %zu rows: %.1f MB by their own count\n",
                program.table().rowCount(), program.history().memoryBytes() / 1e6);
    return 0;
}

// The table of a loaded export against the same rows without their records:
// the resident memory keeping the records costs, for the export's size.
int recordsKept() {
    const std::string path = probeFile("records-export.txt");
    std::size_t fileSize = 0;
    {
        const std::string text = bench::generateExport(kRows);
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
        fileSize = text.size();
    }
    SilentWindow window;
    AllKeys keys;
    Program program(window, window, keys);
    malloc_trim(0);
    long before = statusKilobytes("VmRSS:");
    program.loadPath(path);
    malloc_trim(0);
    const double withRecords = static_cast<double>(statusKilobytes("VmRSS:") - before) * 1024.0;
    std::filesystem::remove(path);

    // The same names as rows made without records; their record places (a
    // few bytes a row, which every row has now) count for the records.
    std::vector<std::string_view> names;
    names.reserve(program.table().rowCount());
    for (std::size_t row = 0; row < program.table().rowCount(); ++row) {
        names.push_back(program.table().name(row));
    }
    malloc_trim(0);
    before = statusKilobytes("VmRSS:");
    ItemTable namesOnly;
    namesOnly.appendRows(names);
    const double withoutRecords = static_cast<double>(statusKilobytes("VmRSS:") - before) * 1024.0 -
                                  static_cast<double>(namesOnly.recordMemoryBytes());
    const double extra = withRecords - withoutRecords;
    std::printf("# export %.1f MB: table %.1f MB resident with its records, %.1f MB without\n",
                fileSize / 1e6, withRecords / 1e6, withoutRecords / 1e6);
    std::printf("records_kept_memory: %.3g x (goal: <= 1.1 x)\n",
                extra / static_cast<double>(fileSize));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "table") {
        return tableBytesPerRow();
    }
    if (mode == "export") {
        return exportPeak();
    }
    if (mode == "empty") {
        return emptyRecordsPeak();
    }
    if (mode == "import") {
        return importPeak();
    }
    if (mode == "history") {
        return historyMemory();
    }
    if (mode == "records") {
        return recordsKept();
    }
    std::fprintf(stderr, "usage: memory_probe table|export|empty|import|history|records\n");
    return 2;
}
