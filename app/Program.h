#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/KeyBindings.h"
#include "app/ProgramState.h"
#include "app/ProgramWindow.h"
#include "formats/LocalDate.h"
#include "items/ItemTable.h"

namespace bestitem {

// Where the program takes the date and the time from; tests fix both.
struct ProgramClock {
    std::function<LocalDate()> today = currentLocalDate;
    std::function<double()> seconds;  // monotonic; the steady clock when empty
};

// The program without a toolkit: its state, the item table, the key bindings
// and the commands. Everything runs on the caller's thread.
class Program {
public:
    // The most rows a table may hold: the lists of both front ends count rows in an int.
    static constexpr std::size_t kMaxRows = 0x7FFFFFFF;

    Program(ProgramWindow& window, KeyGrabber& keys, ProgramClock clock = {});

    // 按钮1: asks for an export and loads it.
    void runLoadCommand();
    // The load after its chooser: the path goes into the state and the path box;
    // when something exists there its records are appended as rows, the keys are
    // bound and column 0 narrowed.
    void loadPath(const std::string& path);
    // 按钮2: asks where to save, then builds the best-item text from the table
    // as it is at that moment and writes it.
    void runSaveCommand();
    // The notification of 标签1: applies the level of the key with this identifier.
    void notifyKey(HotKeyId id);

    const ItemTable& table() const { return table_; }
    const ProgramState& state() const { return state_; }
    // A load or save is running; commands wait for it to end.
    bool isBusy() const { return busy_; }

private:
    class BusyScope;
    struct DeferredKey {
        KeyAction action;
        LargeVector<std::size_t> rows;
    };

    void bindKeys();
    void applyKey(KeyAction action, LargeVector<std::size_t> rows);
    double now() const;

    ProgramWindow& window_;
    KeyGrabber& keys_;
    ProgramClock clock_;
    ProgramState state_;
    ItemTable table_;
    int keyRequests_ = 0;
    bool busy_ = false;
    bool writing_ = false;
    std::vector<DeferredKey> keysDuringWrite_;
};

}  // namespace bestitem
