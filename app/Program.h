#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/KeyBindings.h"
#include "app/MarkHistory.h"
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

enum class KeyStatus {
    NotBound,  // before the first load
    Bound,     // a global key of the desktop
    Refused,   // another program holds it: it acts only while the window has the focus
};

// The program without a toolkit: its state, the item table, the key bindings,
// the history of marks and the commands. Everything runs on the caller's thread.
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

    // Ctrl+I: asks for a best-item file and carries its marks over to the rows.
    void runImportCommand();
    void importPath(const std::string& path);
    // Files dropped on the window, in the order given: a file whose first line
    // begins with "Version=" is imported, any other loaded as an export.
    void dropFiles(const std::vector<std::string>& paths);

    // Ctrl+Z and Ctrl+Y: each key press and each import is one step.
    void undo();
    void redo();
    std::string undoMenuEntry() const;
    std::string redoMenuEntry() const;
    bool canUndo() const { return history_.undoLabel() != nullptr; }
    bool canRedo() const { return history_.redoLabel() != nullptr; }
    bool hasUnsavedMarks() const { return history_.state() != savedState_; }
    std::string caption() const;

    KeyStatus keyStatus(int key) const;
    // A function key pressed while the main window has the focus: acts when the
    // desktop refused that key, since its global binding does not reach us.
    void pressKeyInWindow(int key);
    // The main window was activated: keys the desktop refused are asked for again.
    void retryRefusedKeys();

    // Finding items by name (GBK pattern, see NameMatcher). findNext selects the
    // first matching row after `current` (wrapping) and returns it; selectMatching
    // selects every matching row and returns how many.
    std::optional<std::size_t> findNext(std::string_view gbkPattern,
                                        std::optional<std::size_t> current);
    std::size_t selectMatching(std::string_view gbkPattern);

    const ItemTable& table() const { return table_; }
    const ProgramState& state() const { return state_; }
    const MarkHistory& history() const { return history_; }
    // A load, save or import is running; commands wait for it to end.
    bool isBusy() const { return busy_; }

private:
    class BusyScope;
    struct DeferredKey {
        int key;
        LargeVector<std::size_t> rows;
    };

    void bindKeys();
    HotKeyId requestKey(int key);
    void pressKey(int key);
    void applyKey(int key, LargeVector<std::size_t> rows);
    void recordStep(std::string label, MarkSnapshot before, RowSpan rows);
    void marksChangedIn(RowSpan rows);
    void captionChanged();
    double now() const;

    ProgramWindow& window_;
    KeyGrabber& keys_;
    ProgramClock clock_;
    ProgramState state_;
    ItemTable table_;
    MarkHistory history_;
    std::uint64_t savedState_ = 0;
    int keyRequests_ = 0;
    bool keysBound_ = false;
    bool busy_ = false;
    bool writing_ = false;
    std::vector<DeferredKey> keysDuringWrite_;
};

}  // namespace bestitem
