#include "app/Program.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

#include "app/MarksImport.h"
#include "app/NameMatcher.h"
#include "app/NameSearch.h"
#include "formats/BestItemWriter.h"
#include "formats/DirectoryEntry.h"
#include "formats/ExportReader.h"
#include "formats/FileBytes.h"
#include "formats/FileWriter.h"

namespace bestitem {
namespace {

// A load or save shows the busy cursor after half a second and a progress
// window after two; in between, the report is refreshed ten times a second.
constexpr double kBusyCursorAfter = 0.5;
constexpr double kProgressWindowAfter = 2.0;
constexpr double kBusyRefresh = 0.1;

// Runs `work`; false when memory ran out on the way, or the work passed a limit
// on its size: both mean the file is too large for this program.
template <class Work>
bool fitsInMemory(Work&& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

// Marks the program busy for one load or save and paces its reports.
class Program::BusyScope {
public:
    explicit BusyScope(Program& program) : program_(program), start_(program.now()) {
        program_.busy_ = true;
    }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    using Describe = std::string (*)(std::uint64_t done, std::uint64_t total);

    // False when the window asks the work to stop.
    bool report(Describe describe, std::uint64_t done, std::uint64_t total) {
        const double elapsed = program_.now() - start_;
        if (elapsed < kBusyCursorAfter) {
            return true;
        }
        if (shown_ && elapsed - lastShown_ < kBusyRefresh) {
            return true;
        }
        shown_ = true;
        lastShown_ = elapsed;
        return program_.window_.showBusy(
            BusyReport{describe(done, total), done, total, elapsed >= kProgressWindowAfter});
    }

    void end() {
        if (shown_) {
            shown_ = false;
            program_.window_.endBusy();
        }
        program_.busy_ = false;
    }

private:
    Program& program_;
    double start_;
    double lastShown_ = 0;
    bool shown_ = false;
};

Program::Program(ProgramWindow& window, KeyGrabber& keys, ProgramClock clock)
    : window_(window), keys_(keys), clock_(std::move(clock)) {}

double Program::now() const {
    if (clock_.seconds) {
        return clock_.seconds();
    }
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void Program::runLoadCommand() {
    if (busy_) {
        return;
    }
    loadPath(window_.chooseExportPath());
}

void Program::loadPath(const std::string& path) {
    if (busy_) {
        return;
    }
    state_.chosenPath = path;
    window_.showPath(path);
    if (!directoryEntryExists(path)) {
        return;
    }
    BusyScope busy(*this);
    ReadOutcome outcome = ReadOutcome::Read;
    FileBytes file = FileBytes::readWhole(path, &outcome, [&busy](auto done, auto total) {
        return busy.report(texts::readingProgressText, done, total);
    });
    if (outcome == ReadOutcome::Stopped) {
        return;
    }
    const std::size_t first = table_.rowCount();
    std::size_t added = 0;
    const auto append = [&] {
        added =
            appendExportRows(table_, TextView(file.bytes().data(), file.size()), kMaxRows - first);
    };
    if (outcome == ReadOutcome::OutOfMemory || !fitsInMemory(append)) {
        busy.end();
        window_.showNotice(texts::loadTooLargeNotice(path));
        return;
    }
    file = FileBytes();
    busy.end();
    if (added > 0) {
        window_.rowsAppended(first, added);
        captionChanged();
    }
    bindKeys();
    window_.setColumnWidth(0, texts::kLoadedNumberColumnWidth);
}

void Program::runSaveCommand() {
    if (busy_) {
        return;
    }
    const std::optional<std::string> path = window_.chooseSavePath(texts::kSaveDialog);
    if (!path) {
        return;
    }
    texts::Notice outcome;
    {
        BusyScope busy(*this);
        TextBytes text;
        try {
            text = buildBestItemText(table_, clock_.today());
        } catch (const std::bad_alloc&) {
            busy.end();
            window_.showNotice(texts::saveOutOfMemoryNotice(*path));
            return;
        }
        // Keys pressed while the bytes go out wait, so that the file equals the
        // list when the outcome is told.
        writing_ = true;
        const WriteResult result = writeTextFile(*path, text, [&busy](auto done, auto total) {
            busy.report(texts::writingProgressText, done, total);
        });
        writing_ = false;
        if (result.ok) {
            savedState_ = history_.state();
            outcome = texts::savedNotice();
        } else {
            outcome = texts::saveFailedNotice(*path, result);
        }
    }
    captionChanged();
    window_.showNotice(outcome);
    std::vector<DeferredKey> deferred = std::move(keysDuringWrite_);
    keysDuringWrite_.clear();
    for (DeferredKey& key : deferred) {
        applyKey(key.key, std::move(key.rows));
    }
}

HotKeyId Program::requestKey(int key) {
    const HotKeyId id = kFirstHotKeyId + keyRequests_++;
    return keys_.grab(id, kFirstFunctionVirtualKey + key) ? id : 0;
}

void Program::bindKeys() {
    for (std::size_t k = 0; k < state_.keys.ids.size(); ++k) {
        if (state_.keys.ids[k] == 0) {  // bound once, kept for the whole run
            state_.keys.ids[k] = requestKey(static_cast<int>(k));
        }
    }
    keysBound_ = true;
    window_.keyStatusChanged();
}

KeyStatus Program::keyStatus(int key) const {
    if (!keysBound_) {
        return KeyStatus::NotBound;
    }
    return state_.keys.ids[static_cast<std::size_t>(key)] != 0 ? KeyStatus::Bound
                                                               : KeyStatus::Refused;
}

void Program::retryRefusedKeys() {
    if (!keysBound_) {
        return;
    }
    bool changed = false;
    for (std::size_t k = 0; k < state_.keys.ids.size(); ++k) {
        if (state_.keys.ids[k] == 0) {
            state_.keys.ids[k] = requestKey(static_cast<int>(k));
            changed = changed || state_.keys.ids[k] != 0;
        }
    }
    if (changed) {
        window_.keyStatusChanged();
    }
}

void Program::notifyKey(HotKeyId id) {
    if (const std::optional<int> key = keyIndexFor(state_.keys, id)) {
        pressKey(*key);
    }
}

void Program::pressKeyInWindow(int key) {
    if (key >= 0 && key < static_cast<int>(kFunctionKeyActions.size()) &&
        keyStatus(key) == KeyStatus::Refused) {
        pressKey(key);
    }
}

void Program::pressKey(int key) {
    LargeVector<std::size_t> rows;
    if (kFunctionKeyActions[static_cast<std::size_t>(key)].scope == MarkScope::Selected) {
        rows = window_.selectedRows();
    }
    if (writing_) {
        keysDuringWrite_.push_back({key, std::move(rows)});
        return;
    }
    applyKey(key, std::move(rows));
}

void Program::applyKey(int key, LargeVector<std::size_t> rows) {
    const KeyAction action = kFunctionKeyActions[static_cast<std::size_t>(key)];
    RowSpan span{0, table_.rowCount()};
    if (action.scope == MarkScope::Selected) {
        if (rows.empty()) {
            return;
        }
        span = {rows.front(), std::min(rows.back() + 1, table_.rowCount())};
    }
    if (span.first >= span.end) {
        return;
    }
    MarkSnapshot before = MarkSnapshot::take(table_, span);
    table_.applyLevel(action.level, action.scope, rows);
    recordStep(texts::keyStepLabel(key), std::move(before), span);
}

void Program::recordStep(std::string label, MarkSnapshot before, RowSpan rows) {
    history_.record(std::move(label), std::move(before), MarkSnapshot::take(table_, rows));
    marksChangedIn(rows);
    captionChanged();
}

void Program::marksChangedIn(RowSpan rows) {
    if (rows.first < rows.end) {
        window_.marksChanged(rows.first, rows.end - 1);
    }
}

void Program::captionChanged() {
    window_.showCaption(caption());
}

std::string Program::caption() const {
    return texts::caption(table_.rowCount(), hasUnsavedMarks());
}

void Program::undo() {
    if (busy_) {
        return;
    }
    if (const std::optional<RowSpan> rows = history_.undo(table_)) {
        marksChangedIn(*rows);
        captionChanged();
    }
}

void Program::redo() {
    if (busy_) {
        return;
    }
    if (const std::optional<RowSpan> rows = history_.redo(table_)) {
        marksChangedIn(*rows);
        captionChanged();
    }
}

std::string Program::undoMenuEntry() const {
    return texts::undoMenuEntry(history_.undoLabel());
}

std::string Program::redoMenuEntry() const {
    return texts::redoMenuEntry(history_.redoLabel());
}

void Program::runImportCommand() {
    if (busy_) {
        return;
    }
    const std::string path = window_.chooseImportPath(texts::kImportDialog);
    if (!path.empty()) {
        importPath(path);
    }
}

void Program::importPath(const std::string& path) {
    if (busy_) {
        return;
    }
    BusyScope busy(*this);
    ReadOutcome outcome = ReadOutcome::Read;
    FileBytes file = FileBytes::readWhole(path, &outcome, [&busy](auto done, auto total) {
        return busy.report(texts::readingProgressText, done, total);
    });
    if (outcome != ReadOutcome::Read) {
        busy.end();
        if (outcome != ReadOutcome::Stopped) {
            window_.showNotice(outcome == ReadOutcome::OutOfMemory
                                   ? texts::importTooLargeNotice(path)
                                   : texts::importUnreadableNotice(path));
        }
        return;
    }
    const TextView text(file.bytes().data(), file.size());
    ImportResult result;
    const bool fits = fitsInMemory([&] {
        if (table_.rowCount() == 0) {
            // Without an export, the file's names become the rows, as a load makes them.
            result = appendImportRows(table_, text, kMaxRows);
            busy.end();
            const RowSpan rows{0, result.rowsAppended};
            if (result.rowsAppended > 0) {
                window_.rowsAppended(0, result.rowsAppended);
                history_.record(texts::kImportStepLabel, MarkSnapshot::cleared(rows),
                                MarkSnapshot::take(table_, rows));
                marksChangedIn(rows);
            }
            bindKeys();
            window_.setColumnWidth(0, texts::kLoadedNumberColumnWidth);
        } else {
            // Matching reads the names only: keys may act meanwhile; the marks are
            // written below, in one go.
            ImportPlan plan = ImportPlan::match(table_, text, [&busy](auto done, auto total) {
                busy.report(texts::matchingProgressText, done, total);
            });
            busy.end();
            const RowSpan rows = plan.touched();
            MarkSnapshot before = MarkSnapshot::take(table_, rows);
            plan.apply(table_);
            history_.record(texts::kImportStepLabel, std::move(before),
                            MarkSnapshot::take(table_, rows));
            marksChangedIn(rows);
            window_.selectRows(plan.result().rowsNotInFile);
            result = std::move(plan.result());
        }
    });
    if (!fits) {
        busy.end();
        window_.showNotice(texts::importTooLargeNotice(path));
        return;
    }
    file = FileBytes();
    captionChanged();
    const texts::Notice report = texts::importReportNotice(result);
    result = ImportResult();
    window_.showNotice(report);
}

void Program::dropFiles(const std::vector<std::string>& paths) {
    static constexpr TextView kVersionStart = "Version=";
    for (const std::string& path : paths) {
        if (busy_) {
            return;
        }
        char head[8] = {};
        std::int64_t got = 0;
        {
            ReadOnlyFile file(path);
            got = file.isOpen() ? file.read(head, sizeof(head)) : 0;
        }
        if (got == static_cast<std::int64_t>(kVersionStart.size()) &&
            TextView(head, sizeof(head)) == kVersionStart) {
            importPath(path);
        } else {
            loadPath(path);
        }
    }
}

std::optional<std::size_t> Program::findNext(std::string_view gbkPattern,
                                             std::optional<std::size_t> current) {
    const NameMatcher matcher(gbkPattern);
    const std::size_t rows = table_.rowCount();
    if (matcher.isEmpty() || rows == 0) {
        return std::nullopt;
    }
    const std::size_t start = current && *current < rows ? *current + 1 : 0;
    for (std::size_t step = 0; step < rows; ++step) {
        const std::size_t row = (start + step) % rows;
        if (matcher.matches(table_.name(row))) {
            const std::size_t found[] = {row};
            window_.selectRows(found);
            return row;
        }
    }
    return std::nullopt;
}

std::size_t Program::selectMatching(std::string_view gbkPattern) {
    const NameMatcher matcher(gbkPattern);
    if (matcher.isEmpty()) {
        return 0;
    }
    const LargeVector<std::size_t> found = rowsMatching(table_, matcher);
    if (!found.empty()) {
        window_.selectRows(found);
    }
    return found.size();
}

}  // namespace bestitem
