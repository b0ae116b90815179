// A second running program for the recovery tests: keeps a copy of a small list
// with unsaved marks in the folder named first, creates the file named second
// once the copy is on disk, then runs until it is killed.
#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>

#include "app/RecoveryCopy.h"

int main(int argc, char** argv) {
    using namespace bestitem;
    if (argc != 3) {
        return 2;
    }
    ItemTable table;
    const std::string_view names[] = {"A", "B", "C", "D", "E", "F", "G"};
    table.appendRows(names);
    RecoveryWriter writer{RecoveryFolders(argv[1])};
    writer.rowsAppended(table, 0, table.rowCount(), "export.txt");
    table.applyLevel(MarkLevel::Valuable, MarkScope::Selected, std::vector<std::size_t>{1, 2, 4});
    writer.marksChanged(table, {1, 5});
    if (!writer.flush()) {
        return 1;
    }
    std::ofstream(argv[2]) << "ready";
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
