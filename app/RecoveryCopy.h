#pragma once

// A copy of the list on disk, kept current while the program runs, so that
// marks not yet saved survive Esc, a kill or a power cut; and the search for
// such copies at the next start. The copies live in the user's state folder
// (defaultRecoveryFolder()), one set of files per running program, named by
// its process and held by a lock while it runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/MarkHistory.h"
#include "formats/RecoveryFiles.h"
#include "formats/RecoveryFormat.h"
#include "items/ItemTable.h"

namespace bestitem {

// Where copies are kept: the usual folder, and one to use where it fails.
struct RecoveryFolders {
    // One folder, no fallback; an empty one keeps no copy at all.
    RecoveryFolders(std::string usualFolder = {})  // NOLINT: a folder is a set of folders
        : usual(std::move(usualFolder)), wanted(!usual.empty()) {}
    RecoveryFolders(std::string usualFolder, std::string fallbackFolder)
        : usual(std::move(usualFolder)), fallback(std::move(fallbackFolder)), wanted(true) {}

    std::string usual;
    std::string fallback;
    bool wanted = false;  // a copy is to be kept, even where no folder is known
};

// The user's state folder, and the fallback in the temporary folder.
RecoveryFolders defaultRecoveryFolders();

// Why the copy on disk does not follow the list.
struct RecoveryTrouble {
    std::string folder;  // the usual folder
    FolderProblem problem = FolderProblem::None;
    WriteResult failure;  // when no folder problem: the write that failed
};

// Brings the copy up to date after each change the program tells it of. The
// table is read only inside these calls, on the caller's thread; a thread of
// its own writes to the disk, within a moment of each call. Nothing is written
// until the first rows arrive.
class RecoveryWriter {
public:
    // Seconds since 1970-01-01 00:00 UTC; the system clock when empty.
    using Clock = std::function<std::int64_t()>;

    // The usual folder is created when missing; where it cannot be trusted or
    // written, the fallback is used.
    explicit RecoveryWriter(RecoveryFolders folders, Clock clock = {});
    // Ends as close() with the unsaved state last told (marks that came with
    // rows included).
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Rows were appended (a load, an import into an empty list, a restored
    // copy), marks and all; `exportPath` names the file they came from. Rows
    // the copy has not seen before `first` are taken along. Marks that come
    // with rows count as unsaved. The rows are read from `table`, which must
    // outlive this writer, at catchUp() or at the next call other than this
    // one: a load's rows reach the screen first.
    void rowsAppended(const ItemTable& table, std::size_t first, std::size_t count,
                      std::string_view exportPath, char fieldSeparator = ';');
    // Hands the rows told of by rowsAppended over to the disk.
    void catchUp();
    // The marks of these rows changed (a key, an import, undo, redo);
    // `unsavedMarks`: whether the marks now differ from the last save.
    void marksChanged(const ItemTable& table, RowSpan rows, bool unsavedMarks = true);
    // A save wrote the marks as they are: the copy no longer holds unsaved marks.
    void markClean();
    // The program ends: with unsaved marks the copy is left complete on disk
    // for the next start, without them it is deleted. Later calls do nothing.
    void close(bool unsavedMarks);

    // Waits until everything told so far is on the disk; false when writing
    // failed (it is tried again a second later, and with every change).
    bool flush();
    // What keeps the copy from following the list, as far as the writing
    // thread knows now; nothing while it keeps up. Does not wait.
    std::optional<RecoveryTrouble> trouble() const;
    // The copy's file, once it exists.
    std::string copyPath() const;

private:
    class Worker;
    void giveUp();

    struct WaitingRows {
        const ItemTable* table;
        std::size_t end;
        std::string exportPath;
        std::int64_t time;
        char fieldSeparator;
    };

    Clock clock_;
    std::unique_ptr<Worker> worker_;
    std::optional<WaitingRows> waitingRows_;
    std::size_t rowsHandedOver_ = 0;
    std::uint64_t steps_ = 0;  // changes of marks told
    bool unsavedMarks_ = false;
    bool closed_ = false;
};

struct RecoverySearch;

// What a copy holds to rebuild the list.
struct RecoveredList {
    ItemTable table;                          // every row's number, name and mark cells, in order
    std::vector<recovery::LoadRecord> loads;  // the export paths, in load order
    std::int64_t savedAt = 0;                 // seconds since 1970-01-01 00:00 UTC
    std::size_t markedRows = 0;               // rows with any mark
    // The copy fell behind the list: the changes after this step were lost.
    bool behind = false;
    std::uint64_t step = 0;
};

// A copy left by a program that no longer runs, read and found whole, with
// unsaved marks. Claimed while this object lives: another start does not
// offer it meanwhile. Left on disk unless discarded.
class RecoverableCopy {
public:
    RecoverableCopy(RecoverableCopy&&) noexcept = default;
    RecoverableCopy& operator=(RecoverableCopy&&) noexcept = default;

    std::size_t rowCount() const { return list_.table.rowCount(); }
    std::size_t markedRowCount() const { return list_.markedRows; }
    std::int64_t savedAt() const { return list_.savedAt; }
    // The question to ask before restoring, with the counts and the local time.
    std::string question() const;

    const RecoveredList& list() const { return list_; }
    RecoveredList takeList() { return std::move(list_); }
    // Deletes the copy: the user declined it, or the restored list has its own now.
    void discard();

private:
    friend RecoverySearch findRecoverable(const std::string& folder);
    RecoverableCopy(std::string base, ProcessLock lock, RecoveredList list)
        : base_(std::move(base)), lock_(std::move(lock)), list_(std::move(list)) {}

    std::string base_;
    std::optional<ProcessLock> lock_;
    RecoveredList list_;
};

struct RecoverySearch {
    std::optional<RecoverableCopy> copy;  // the newest one
    // One line for each copy that could not be read; it was set aside as *.bad.
    std::vector<std::string> notices;
};

// Looks in the folder for copies whose program has ended. Copies without
// unsaved marks are deleted; copies that cannot be read whole are set aside
// and told of; the newest of the rest is read. Copies of running programs are
// never touched. Never fails: a folder that cannot be read holds nothing.
RecoverySearch findRecoverable(const std::string& folder);

}  // namespace bestitem
