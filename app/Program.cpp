#include "app/Program.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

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
    try {
        if (outcome == ReadOutcome::OutOfMemory) {
            throw std::bad_alloc();
        }
        added =
            appendExportRows(table_, TextView(file.bytes().data(), file.size()), kMaxRows - first);
    } catch (const std::bad_alloc&) {
        busy.end();
        window_.showNotice(texts::loadTooLargeNotice(path));
        return;
    } catch (const std::length_error&) {
        busy.end();
        window_.showNotice(texts::loadTooLargeNotice(path));
        return;
    }
    file = FileBytes();
    busy.end();
    if (added > 0) {
        window_.rowsAppended(first, added);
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
        outcome = result.ok ? texts::savedNotice() : texts::saveFailedNotice(*path, result);
    }
    window_.showNotice(outcome);
    std::vector<DeferredKey> deferred = std::move(keysDuringWrite_);
    keysDuringWrite_.clear();
    for (DeferredKey& key : deferred) {
        applyKey(key.action, std::move(key.rows));
    }
}

void Program::bindKeys() {
    for (std::size_t k = 0; k < state_.keys.ids.size(); ++k) {
        if (state_.keys.ids[k] != 0) {
            continue;  // bound once, kept for the whole run
        }
        const HotKeyId id = kFirstHotKeyId + keyRequests_++;
        state_.keys.ids[k] =
            keys_.grab(id, kFirstFunctionVirtualKey + static_cast<int>(k)) ? id : 0;
    }
}

void Program::notifyKey(HotKeyId id) {
    const std::optional<int> key = keyIndexFor(state_.keys, id);
    if (!key) {
        return;
    }
    const KeyAction action = kFunctionKeyActions[static_cast<std::size_t>(*key)];
    LargeVector<std::size_t> rows;
    if (action.scope == MarkScope::Selected) {
        rows = window_.selectedRows();
    }
    if (writing_) {
        keysDuringWrite_.push_back({action, std::move(rows)});
        return;
    }
    applyKey(action, std::move(rows));
}

void Program::applyKey(KeyAction action, LargeVector<std::size_t> rows) {
    table_.applyLevel(action.level, action.scope, rows);
    std::size_t first = 0;
    std::size_t last = table_.rowCount();
    if (action.scope == MarkScope::Selected && !rows.empty()) {
        first = rows.front();
        last = std::min(rows.back() + 1, table_.rowCount());
    } else if (action.scope == MarkScope::Selected) {
        return;
    }
    if (first < last) {
        window_.marksChanged(first, last - 1);
    }
}

}  // namespace bestitem
