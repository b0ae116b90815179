#include "app/Program.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

#include "app/EventLog.h"
#include "app/MarksImport.h"
#include "app/NameMatcher.h"
#include "app/NameSearch.h"
#include "formats/BestItemWriter.h"
#include "formats/CodePage.h"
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
        const int permille = total > 0
                                 ? static_cast<int>(static_cast<double>(std::min(done, total)) *
                                                    1000.0 / static_cast<double>(total))
                                 : 1000;
        return program_.view_.showBusy(
            BusyReport{describe(done, total), permille, elapsed >= kProgressWindowAfter});
    }

    void end() {
        if (shown_) {
            shown_ = false;
            program_.view_.endBusy();
        }
        program_.busy_ = false;
    }

private:
    Program& program_;
    double start_;
    double lastShown_ = 0;
    bool shown_ = false;
};

Program::Program(ProgramView& view, ProgramDialogs& dialogs, KeyGrabber& keys, ProgramClock clock)
    : view_(view), dialogs_(dialogs), keys_(keys), clock_(std::move(clock)) {}

double Program::now() const {
    if (clock_.seconds) {
        return clock_.seconds();
    }
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

bool Program::isEnabled(CommandId command) const {
    const int key = keyOfCommand(command);
    if (key >= 0) {
        return table_.rowCount() > 0;
    }
    switch (command) {
        case CommandId::Undo:
            return !busy_ && canUndo();
        case CommandId::Redo:
            return !busy_ && canRedo();
        case CommandId::Find:
        case CommandId::Close:
            return true;
        default:
            return !busy_;
    }
}

void Program::run(CommandId command) {
    if (!isEnabled(command)) {
        return;
    }
    if (const int key = keyOfCommand(command); key >= 0) {
        pressKey(key);
        return;
    }
    switch (command) {
        case CommandId::Load:
            runLoadCommand();
            break;
        case CommandId::Save:
            runSaveCommand();
            break;
        case CommandId::Import:
            runImportCommand();
            break;
        case CommandId::Undo:
            undo();
            break;
        case CommandId::Redo:
            redo();
            break;
        case CommandId::Find:
            view_.showFindWindow();
            break;
        case CommandId::Close:
            view_.closeWindow();
            break;
        default:
            break;
    }
}

void Program::runShortcut(CommandId command) {
    const int key = keyOfCommand(command);
    if (key >= 0 && keyStatus(key) != KeyStatus::Refused && keyStatus(key) != KeyStatus::InWindow) {
        return;
    }
    run(command);
}

std::vector<Shortcut> Program::shortcuts() {
    std::vector<Shortcut> keys = {
        {{kVirtualEscape}, CommandId::Close}, {{'I', true}, CommandId::Import},
        {{'Z', true}, CommandId::Undo},       {{'Y', true}, CommandId::Redo},
        {{'Z', true, true}, CommandId::Redo}, {{'F', true}, CommandId::Find},
    };
    for (int key = 0; key < 9; ++key) {
        keys.push_back({{kFirstFunctionVirtualKey + key}, markCommand(key)});
    }
    return keys;
}

std::vector<MenuEntry> Program::listMenu() const {
    auto entry = [this](CommandId command, std::string label, const char* shortcut = "") {
        return MenuEntry{command, std::move(label), shortcut, isEnabled(command)};
    };
    std::vector<MenuEntry> menu = {
        entry(CommandId::Import, texts::kImportMenuEntry, "Ctrl+I"),
        {},
        entry(CommandId::Undo, texts::undoMenuEntry(history_.undoLabel()), "Ctrl+Z"),
        entry(CommandId::Redo, texts::redoMenuEntry(history_.redoLabel()), "Ctrl+Y"),
        {},
        entry(CommandId::Find, texts::kFindMenuEntry, "Ctrl+F"),
        {},
    };
    // The keys on the selected rows, then those on all rows.
    for (int key : {0, 1, 2, 3, 8}) {
        menu.push_back(entry(markCommand(key), texts::markMenuEntry(key)));
    }
    menu.push_back({});
    for (int key : {4, 5, 6, 7}) {
        menu.push_back(entry(markCommand(key), texts::markMenuEntry(key)));
    }
    return menu;
}

void Program::showNotice(const texts::Notice& notice) {
    logEvent("notice " + notice.title);
    dialogs_.showNotice(notice);
}

void Program::rowsAppended(std::size_t first, std::size_t count) {
    logEvent("rows " + std::to_string(first) + " " + std::to_string(count));
    view_.rowsAppended(first, count);
}

void Program::runLoadCommand() {
    loadPath(dialogs_.chooseExportPath());
}

void Program::loadPath(const std::string& path) {
    if (busy_) {
        return;
    }
    state_.chosenPath = path;
    logEvent("load " + path);
    view_.showPath(path);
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
        showNotice(texts::loadTooLargeNotice(path));
        return;
    }
    file = FileBytes();
    busy.end();
    if (added > 0) {
        rowsAppended(first, added);
        captionChanged();
    }
    bindKeys();
    view_.setColumnWidth(0, layout::kLoadedNumberColumnWidth);
}

void Program::runSaveCommand() {
    const std::optional<std::string> path = dialogs_.chooseSavePath(texts::kSaveDialog);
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
            showNotice(texts::saveOutOfMemoryNotice(*path));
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
    showNotice(outcome);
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
    keyStatusChanged();
}

void Program::keyStatusChanged() {
    if (eventLogIsOn()) {
        std::string refused;
        for (int key = 0; key < 9; ++key) {
            refused += keyStatus(key) == KeyStatus::Refused ? '1' : '0';
        }
        logEvent("refused keys " + refused);
    }
    view_.keyStatusChanged();
}

KeyStatus Program::keyStatus(int key) const {
    if (!keysBound_) {
        return KeyStatus::NotBound;
    }
    if (state_.keys.ids[static_cast<std::size_t>(key)] == 0) {
        return KeyStatus::Refused;
    }
    return keys_.reachesDesktop() ? KeyStatus::Bound : KeyStatus::InWindow;
}

KeyHelp Program::keyHelp(layout::ControlId label) const {
    KeyHelp help;
    std::string refused;
    for (texts::LabelPiece& piece : texts::keyHelpPieces(layout::control(label).text)) {
        const bool greyed = piece.key >= 0 && keyStatus(piece.key) == KeyStatus::Refused;
        if (greyed) {
            refused += (refused.empty() ? "" : "、") + piece.text;
        }
        help.pieces.push_back({std::move(piece.text), greyed});
    }
    if (!refused.empty()) {
        help.tooltip = texts::refusedKeysTip(refused);
    }
    return help;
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
        keyStatusChanged();
    }
}

void Program::notifyKey(HotKeyId id) {
    if (const std::optional<int> key = keyIndexFor(state_.keys, id)) {
        pressKey(*key);
    }
}

void Program::pressKey(int key) {
    logEvent("key F" + std::to_string(key + 1));
    LargeVector<std::size_t> rows;
    if (kFunctionKeyActions[static_cast<std::size_t>(key)].scope == MarkScope::Selected) {
        rows = view_.selectedRows();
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
        logEvent("marks " + std::to_string(rows.first) + " " + std::to_string(rows.end - 1));
        view_.marksChanged(rows.first, rows.end - 1);
    }
}

void Program::captionChanged() {
    const std::string text = caption();
    logEvent("caption " + text);
    view_.showCaption(text);
}

std::string Program::caption() const {
    return texts::caption(table_.rowCount(), hasUnsavedMarks());
}

void Program::undo() {
    if (const std::optional<RowSpan> rows = history_.undo(table_)) {
        marksChangedIn(*rows);
        captionChanged();
    }
}

void Program::redo() {
    if (const std::optional<RowSpan> rows = history_.redo(table_)) {
        marksChangedIn(*rows);
        captionChanged();
    }
}

void Program::runImportCommand() {
    const std::string path = dialogs_.chooseOpenPath(texts::kImportDialog);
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
            showNotice(outcome == ReadOutcome::OutOfMemory ? texts::importTooLargeNotice(path)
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
                rowsAppended(0, result.rowsAppended);
                history_.record(texts::kImportStepLabel, MarkSnapshot::cleared(rows),
                                MarkSnapshot::take(table_, rows));
                marksChangedIn(rows);
            }
            bindKeys();
            view_.setColumnWidth(0, layout::kLoadedNumberColumnWidth);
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
            view_.selectRows(plan.result().rowsNotInFile);
            result = std::move(plan.result());
        }
    });
    if (!fits) {
        busy.end();
        showNotice(texts::importTooLargeNotice(path));
        return;
    }
    file = FileBytes();
    captionChanged();
    const texts::Notice report = texts::importReportNotice(result);
    result = ImportResult();
    showNotice(report);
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

std::string Program::findNext(std::string_view typedPattern, std::optional<std::size_t> current) {
    const std::optional<std::string> pattern = encodeGbk(typedPattern);
    const NameMatcher matcher(pattern.value_or(std::string()));
    const std::size_t rows = table_.rowCount();
    if (!matcher.isEmpty() && rows > 0) {
        const std::size_t start = current && *current < rows ? *current + 1 : 0;
        for (std::size_t step = 0; step < rows; ++step) {
            const std::size_t row = (start + step) % rows;
            if (matcher.matches(table_.name(row))) {
                const std::size_t found[] = {row};
                view_.selectRows(found);
                logEvent("found " + std::to_string(row));
                return texts::foundRowText(row);
            }
        }
    }
    logEvent("found none");
    return texts::kNotFoundText;
}

std::string Program::selectMatching(std::string_view typedPattern) {
    const std::optional<std::string> pattern = encodeGbk(typedPattern);
    const NameMatcher matcher(pattern.value_or(std::string()));
    const LargeVector<std::size_t> found =
        matcher.isEmpty() ? LargeVector<std::size_t>() : rowsMatching(table_, matcher);
    logEvent("found all " + std::to_string(found.size()));
    if (found.empty()) {
        return texts::kNotFoundText;
    }
    view_.selectRows(found);
    return texts::foundText(found.size());
}

}  // namespace bestitem
