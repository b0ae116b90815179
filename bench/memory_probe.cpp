// Memory figures, each measured in a process of its own so that peaks do not mix:
//   memory_probe table   bytes per row of a million-row table, names excluded
//   memory_probe export  peak memory of loading a generated export into the table
//   memory_probe empty   peak memory per record of loading 50 million empty records
#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Program.h"
#include "bench/ExportGenerator.h"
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

// A window that answers nothing and shows nothing.
class SilentWindow : public ProgramWindow {
public:
    std::string chooseExportPath() override { return {}; }
    std::optional<std::string> chooseSavePath(const texts::SaveDialogSettings&) override {
        return std::nullopt;
    }
    std::string chooseImportPath(const texts::OpenDialogSettings&) override { return {}; }
    void selectRows(std::span<const std::size_t>) override {}
    void showCaption(const std::string&) override {}
    void keyStatusChanged() override {}
    void showNotice(const texts::Notice& notice) override {
        std::fprintf(stderr, "notice: %s\n", notice.text.c_str());
    }
    void showPath(const std::string&) override {}
    void rowsAppended(std::size_t, std::size_t) override {}
    void marksChanged(std::size_t, std::size_t) override {}
    void setColumnWidth(int, int) override {}
    LargeVector<std::size_t> selectedRows() override { return {}; }
    bool showBusy(const BusyReport&) override { return true; }
    void endBusy() override {}
};

class NoKeys : public KeyGrabber {
public:
    bool grab(HotKeyId, int) override { return true; }
};

struct Peak {
    double growthBytes;
    std::size_t rows;
};

// Loads the file through the program, as the load command does after its
// chooser; the growth of the peak resident memory from just before.
Peak loadPeak(const std::string& path) {
    malloc_trim(0);
    const long before = statusKilobytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts here
    SilentWindow window;
    NoKeys keys;
    Program program(window, keys);
    program.loadPath(path);
    const long peak = statusKilobytes("VmHWM:");
    return {static_cast<double>(peak - before) * 1024.0, program.table().rowCount()};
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
    std::fprintf(stderr, "usage: memory_probe table|export|empty\n");
    return 2;
}
