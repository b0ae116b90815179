/*
 * Keeps the recovery copy on disk in step with the list. RecoveryWriter works on the caller's
 * thread: it turns each change into Work items and posts them, and it holds appended rows back
 * until catchUp so that the table is read once. Worker's thread takes the queue in batches. Rows
 * go to the rows file first, then marks go either into a whole new copy file or into the log as
 * changed spans. The posted_ and attempted_ counters, under one mutex, let flush wait for an
 * attempt. A failed attempt renames the copy to .behind and is retried each second.
 */
#include "app/RecoveryCopy.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "app/EventLog.h"
#include "app/RecoveryFileNames.h"
#include "formats/FileWriter.h"

namespace bestitem {
using namespace recovery_names;
namespace {

// The log is folded into a fresh copy once it outgrows the copy by this much.
constexpr std::uint64_t kLogSlack = std::uint64_t{1} << 20;
// Changed spans this close together are written as one step.
constexpr std::uint64_t kSpanGap = 256;
// After a failure the thread wakes this long later even without new work. The failure leaves
// needCopy_ set, so that retry writes a whole copy.
constexpr auto kRetryAfter = std::chrono::seconds(1);

// Sixteen lowercase hex digits, zero-padded, with the low digit last: 0x1f gives
// "000000000000001f".
std::string hexText(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0x0F];
    }
    return text;
}

// Mixes two random_device draws with the steady clock's tick count. A result of 0 becomes 1, so a
// set id is never 0.
std::uint64_t randomSetId() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::uint64_t id =
        ((static_cast<std::uint64_t>(device()) << 32) ^ device()) ^ static_cast<std::uint64_t>(now);
    return id != 0 ? id : 1;
}

// One change as posted by the caller. Rows carries the unsealed record and how many rows it adds.
// Marks carries a snapshot of a span's marks. State, the default kind, carries only the time, the
// step and the unsaved flag.
struct Work {
    enum class Kind { Rows, Marks, State };
    Kind kind = Kind::State;
    std::int64_t time = 0;
    std::uint64_t step = 0;
    bool unsaved = false;
    recovery::RecordBytes rowsRecord;  // Rows: not yet sealed
    std::uint64_t rowCount = 0;
    MarkSnapshot marks;  // Marks
};

}  // namespace

// The thread that writes: the caller hands over what changed, it keeps the
// marks of every row (never the names: rows go to disk once and are dropped)
// and brings the files up to date.
class RecoveryWriter::Worker {
public:
    explicit Worker(RecoveryFolders folders)
        : folders_(std::move(folders)), thread_([this] { run(); }) {}
    ~Worker() { stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The whole vector counts as one posting: posted_ rises by one however many works it holds. A
    // rows work and its marks work are therefore taken in the same batch.
    void post(std::vector<Work> works) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (Work& work : works) {
                queue_.push_back(std::move(work));
            }
            ++posted_;
        }
        wake_.notify_one();
    }

    bool flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait lasts until that attempt ends or the thread has stopped. The result is the
        // failed_ flag of the latest attempt.
        const std::uint64_t target = ++posted_;  // one more attempt, even with nothing new
        wake_.notify_one();
        done_.wait(lock, [&] { return attempted_ >= target || stopped_; });
        return !failed_;
    }

    // Ends the thread; the files stay (complete, as far as the disk took them)
    // or go.
    void finish(bool keepFiles) {
        // stop discards whatever is still queued, so files that are kept are flushed first.
        if (keepFiles) {
            flush();
        }
        stop();
        rows_.close();
        log_.close();
        // Files are deleted only when a set was opened, which the held lock shows.
        if (!keepFiles && lock_) {
            for (std::string_view suffix : {kCopySuffix, kBehindSuffix, kRowsSuffix, kLogSuffix}) {
                removeFile(withSuffix(base_, suffix));
            }
            lock_->removeAndRelease();
        }
        lock_.reset();
    }

    std::string copyPath() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return copyPath_;
    }

    std::optional<RecoveryTrouble> trouble() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return trouble_;
    }

private:
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Waits for a posting, or after a failure for at most kRetryAfter. It then takes the whole
    // queue and processes it with the mutex released, so the caller can post meanwhile.
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto ready = [this] { return stop_ || attempted_ < posted_; };
        while (!stop_) {
            if (retry_) {
                wake_.wait_for(lock, kRetryAfter, ready);
            } else {
                wake_.wait(lock, ready);
            }
            if (stop_) {
                break;
            }
            std::vector<Work> batch;
            batch.swap(queue_);
            // Every flush whose target is at most this number is answered by this attempt.
            const std::uint64_t target = posted_;
            lock.unlock();
            bool written = false;
            lastTrouble_ = {};
            try {
                written = process(batch);
            } catch (const std::exception&) {
                needCopy_ = true;  // the marks kept here may have missed part of the batch
                lastTrouble_.failure = WriteResult{false, WriteFailure::Other, 0, false, false};
            }
            // Any failure, returned or thrown, leaves the copy behind and a whole copy due.
            if (!written) {
                fallBehind();
            }
            if (written && !batch.empty()) {
                logEvent("copy written");
            }
            batch.clear();
            lock.lock();
            attempted_ = std::max(attempted_, target);
            failed_ = !written;
            if (written) {
                trouble_.reset();
            } else {
                trouble_ = lastTrouble_;
            }
            retry_ = !written;
            done_.notify_all();
        }
        // Set after the loop, so a flush waiting on a thread that stopped returns instead of
        // waiting forever.
        stopped_ = true;
        done_.notify_all();
    }

    // Folds the batch into the thread's own state first, then writes. A Rows work leaves unsaved_
    // as it was and the other kinds set it; time_ and step_ come from the batch's last work.
    // Example: rows, then marks, then markClean in one batch end with unsaved_ false.
    bool process(std::vector<Work>& batch) {
        for (Work& work : batch) {
            switch (work.kind) {
                case Work::Kind::Rows:
                    recovery::sealRecord(work.rowsRecord);
                    pendingRows_.push_back(std::move(work.rowsRecord));
                    marks_.addRows(work.rowCount);
                    // Rows reach the copy only through writeCopy, which needCopy_ forces below.
                    needCopy_ = true;
                    break;
                case Work::Kind::Marks:
                    marks_.assign(work.marks);
                    spans_.push_back(work.marks.rows());
                    break;
                case Work::Kind::State:
                    stateChanged_ = true;
                    break;
            }
            if (work.kind != Work::Kind::Rows) {
                unsaved_ = work.unsaved;
            }
            time_ = work.time;
            step_ = work.step;
        }
        // Nothing is opened until a row exists, so no files appear before the first rows.
        if (marks_.rowCount() == 0) {
            spans_.clear();
            stateChanged_ = false;
            return true;  // an empty list is nothing to recover
        }
        // The files are opened on first need, and rows reach disk before any copy or step that
        // counts them.
        if (!openFiles() || !writePendingRows()) {
            return false;
        }
        // Example: with a 300 KB copy, a log that grows past 300 KB plus 1 MiB is folded into a
        // new copy.
        if (needCopy_ || log_.size() > copyBytes_ + kLogSlack) {
            return writeCopy();
        }
        if (spans_.empty() && !stateChanged_) {
            return true;
        }
        return appendSteps();
    }

    // Once a lock is held, the set stays where it was opened. Otherwise the usual folder is tried,
    // then the fallback; when both fail, the usual folder's trouble is reported.
    bool openFiles() {
        if (lock_) {
            return true;
        }
        RecoveryTrouble usual;
        if (openFilesIn(folders_.usual, usual)) {
            return true;
        }
        RecoveryTrouble fallback;
        if (!folders_.fallback.empty() && openFilesIn(folders_.fallback, fallback)) {
            logEvent("copy in " + folders_.fallback);
            return true;
        }
        lastTrouble_ = usual;
        return false;
    }

    // Opens a fresh set named "recovery-", the process id, "-" and the 16-digit set id. The lock
    // comes first, and the rows and log files each get a header and a sync before the set is
    // taken. On any failure both files are removed and the lock is released.
    bool openFilesIn(const std::string& folder, RecoveryTrouble& trouble) {
        trouble.folder = folder;
        const FolderCheck check = preparePrivateFolder(folder);
        if (check.problem != FolderProblem::None) {
            trouble.problem = check.problem;
            trouble.failure = check.failure;
            return false;
        }
        const std::uint64_t setId = randomSetId();
        const std::string base =
            joinPath(folder, std::string(kNamePrefix) + std::to_string(currentProcessId()) + "-" +
                                 hexText(setId));
        std::optional<ProcessLock> lock = ProcessLock::tryAcquire(withSuffix(base, kLockSuffix));
        if (!lock) {
            trouble.failure = WriteResult{false, WriteFailure::Other, 0, false, false};
            return false;
        }
        AppendFile rows;
        AppendFile log;
        if (!rows.create(withSuffix(base, kRowsSuffix)) ||
            !rows.append(recovery::rowsFileHeader(setId)) || !rows.sync() ||
            !log.create(withSuffix(base, kLogSuffix)) ||
            !log.append(recovery::logFileHeader(setId, 0)) || !log.sync()) {
            // Reports the rows file's failure when it has one, else the log's.
            trouble.failure = rows.lastFailure().failure != WriteFailure::None ? rows.lastFailure()
                                                                               : log.lastFailure();
            rows.close();
            log.close();
            removeFile(withSuffix(base, kRowsSuffix));
            removeFile(withSuffix(base, kLogSuffix));
            lock->removeAndRelease();
            return false;
        }
        setId_ = setId;
        base_ = base;
        lock_ = std::move(lock);
        rows_ = std::move(rows);
        log_ = std::move(log);
        generation_ = 0;
        // A new set has no copy yet, so this attempt writes one.
        needCopy_ = true;
        // run released the mutex before processing, so taking it here cannot deadlock. copyPath_
        // is read from the caller's thread.
        std::lock_guard<std::mutex> guard(mutex_);
        copyPath_ = withSuffix(base_, kCopySuffix);
        return true;
    }

    // Rows go first: a copy must never count rows that the rows file lacks.
    bool writePendingRows() {
        if (pendingRows_.empty()) {
            return true;
        }
        // On failure the rows file is cut back to this size, so no partial record stays, and
        // pendingRows_ is kept for the next attempt.
        const std::uint64_t whole = rows_.size();
        for (const recovery::RecordBytes& record : pendingRows_) {
            if (!rows_.append(TextView(record.data(), record.size()))) {
                lastTrouble_.failure = rows_.lastFailure();
                rows_.truncate(whole);
                return false;
            }
        }
        if (!rows_.sync()) {
            lastTrouble_.failure = rows_.lastFailure();
            rows_.truncate(whole);
            return false;
        }
        pendingRows_.clear();
        return true;
    }

    // Writes every row's marks as generation generation_ + 1 and moves the copy over the old one.
    // It then empties the log and starts it with the new generation's header.
    bool writeCopy() {
        const std::string bytes =
            recovery::copyFile(setId_, generation_ + 1, time_, step_, unsaved_, marks_);
        // Set before writing so that a failure at any step below leaves a whole copy due. It is
        // cleared only once the log has been reset.
        needCopy_ = true;
        const WriteResult written = replacePrivateFile(withSuffix(base_, kCopySuffix), bytes);
        if (!written.ok) {
            lastTrouble_.failure = written;
            return false;
        }
        hasCopy_ = true;
        // The copy now holds every mark, so onDisk_ matches marks_ in full.
        onDisk_.copyBits(marks_, 0, marks_.rowCount());
        ++generation_;
        copyBytes_ = bytes.size();
        spans_.clear();
        stateChanged_ = false;
        // Steps from here on belong to the new copy; a reader skips a log of an
        // older generation, so a crash right here loses nothing.
        if (!log_.truncate(0) || !log_.append(recovery::logFileHeader(setId_, generation_)) ||
            !log_.sync()) {
            lastTrouble_.failure = log_.lastFailure();
            return false;
        }
        needCopy_ = false;
        // A current copy replaces the one that fell behind, so the .behind file goes.
        if (behind_) {
            removeFile(withSuffix(base_, kBehindSuffix));
            behind_ = false;
        }
        return true;
    }

    // Spans are sorted by start and merged when one starts within kSpanGap rows of the last end.
    // [10,20) and [200,210) become [10,210) because 200 <= 20 + 256, while [300,310) after [10,20)
    // stays apart. Each step is written as changes against onDisk_. With no span, one state record
    // carries the time, the step and the unsaved flag.
    bool appendSteps() {
        std::sort(spans_.begin(), spans_.end(),
                  [](const RowSpan& a, const RowSpan& b) { return a.first < b.first; });
        std::vector<RowSpan> merged;
        for (const RowSpan& span : spans_) {
            if (!merged.empty() && span.first <= merged.back().end + kSpanGap) {
                merged.back().end = std::max(merged.back().end, span.end);
            } else {
                merged.push_back(span);
            }
        }
        std::string steps;
        for (const RowSpan& span : merged) {
            steps += recovery::marksRecord(time_, step_, unsaved_, marks_, span.first,
                                           span.end - span.first, &onDisk_);
        }
        if (merged.empty()) {
            steps = recovery::stateRecord(time_, step_, unsaved_);
        }
        spans_.clear();
        stateChanged_ = false;
        // On failure the log is cut back to this size.
        const std::uint64_t whole = log_.size();
        if (!log_.append(steps) || !log_.sync()) {
            lastTrouble_.failure = log_.lastFailure();
            log_.truncate(whole);
            needCopy_ = true;  // the next attempt writes everything afresh
            return false;
        }
        // onDisk_ advances only after the sync succeeded, so it never runs ahead of the log.
        for (const RowSpan& span : merged) {
            onDisk_.copyBits(marks_, span.first, span.end - span.first);
        }
        return true;
    }

    // Writing failed: the copy on disk stops where it is and says so by its
    // name, so that it is never offered as the list's current marks. Until a
    // whole new copy is written, nothing is added to it.
    void fallBehind() {
        // The rename happens at most once. behind_ stays true until writeCopy succeeds, and with
        // no copy yet there is nothing to rename.
        needCopy_ = true;
        if (hasCopy_ && !behind_ &&
            renameEntry(withSuffix(base_, kCopySuffix), withSuffix(base_, kBehindSuffix))) {
            behind_ = true;
        }
    }

    // Shared with the caller's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Work> queue_;
    // Postings made by post and flush. attempted_ is the posting count the last finished attempt
    // covered; the thread has work while attempted_ < posted_.
    std::uint64_t posted_ = 0;
    std::uint64_t attempted_ = 0;
    bool failed_ = false;
    // The last attempt failed: the next wait times out after kRetryAfter.
    bool retry_ = false;
    bool stop_ = false;
    bool stopped_ = false;
    std::string copyPath_;
    std::optional<RecoveryTrouble> trouble_;

    // The writing thread's own, and the caller's once it has ended.
    RecoveryFolders folders_;
    RecoveryTrouble lastTrouble_;
    bool hasCopy_ = false;
    bool behind_ = false;
    std::uint64_t step_ = 0;
    std::string base_;
    std::uint64_t setId_ = 0;
    std::uint64_t generation_ = 0;
    std::optional<ProcessLock> lock_;
    AppendFile rows_;
    AppendFile log_;
    recovery::MarkCells marks_;
    // The marks as a reader of the files on disk has them: steps are written
    // as changes against them.
    recovery::MarkCells onDisk_;
    std::vector<recovery::RecordBytes> pendingRows_;
    std::vector<RowSpan> spans_;
    bool stateChanged_ = false;
    bool needCopy_ = false;
    bool unsaved_ = false;
    std::int64_t time_ = 0;
    std::uint64_t copyBytes_ = 0;

    std::thread thread_;  // last: it starts once everything above exists
};

RecoveryFolders defaultRecoveryFolders() {
    return RecoveryFolders(defaultRecoveryFolder(), fallbackRecoveryFolder());
}

// Without a clock, std::time gives whole seconds since the epoch. A worker, and with it the
// thread, exists only when folders.wanted; without one every call returns early.
RecoveryWriter::RecoveryWriter(RecoveryFolders folders, Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
    if (folders.wanted) {
        worker_ = std::make_unique<Worker>(std::move(folders));
    }
}

RecoveryWriter::~RecoveryWriter() {
    // Handing over waiting rows first lets their marks count in unsavedMarks_ before close decides
    // whether the files stay.
    catchUp();  // marks that came with rows are unsaved
    close(unsavedMarks_);
}

void RecoveryWriter::rowsAppended(const ItemTable& table, std::size_t first, std::size_t count,
                                  std::string_view exportPath, char fieldSeparator) {
    // Capping count at the row count keeps first + count from wrapping for a huge count, and end
    // never passes the table.
    const std::size_t end = std::min(table.rowCount(), first + std::min(count, table.rowCount()));
    // Rows already handed over, or rows told of after close, add nothing.
    if (closed_ || !worker_ || end <= rowsHandedOver_) {
        return;
    }
    if (waitingRows_ && (waitingRows_->exportPath != exportPath ||
                         waitingRows_->fieldSeparator != fieldSeparator)) {
        catchUp();  // one record per export
    }
    // Later appends from the same export only move the end, and the time stays the first call's.
    // The range handed over always starts at rowsHandedOver_, not at first.
    if (waitingRows_) {
        waitingRows_->end = end;
    } else {
        waitingRows_ = WaitingRows{&table, end, std::string(exportPath), clock_(), fieldSeparator};
    }
}

void RecoveryWriter::catchUp() {
    if (!waitingRows_) {
        return;
    }
    // Taken out first, so that every path below leaves no rows waiting.
    const WaitingRows rows = std::move(*waitingRows_);
    waitingRows_.reset();
    const ItemTable& table = *rows.table;
    // The table may have fewer rows now than when it was told of.
    const std::size_t end = std::min(rows.end, table.rowCount());
    if (closed_ || !worker_ || end <= rowsHandedOver_) {
        return;
    }
    try {
        const std::size_t from = rowsHandedOver_;
        std::vector<Work> works(1);
        works[0].kind = Work::Kind::Rows;
        works[0].time = rows.time;
        // Rows do not advance steps_; only marksChanged does.
        works[0].step = steps_;
        works[0].rowsRecord = recovery::rowsRecord(works[0].time, table, from, end - from,
                                                   rows.exportPath, rows.fieldSeparator);
        works[0].rowCount = end - from;
        // Rows come with empty marks but from an import into an empty list or
        // a restored copy; marks that come with rows were never saved here.
        MarkSnapshot marks = MarkSnapshot::take(table, {from, end});
        if (marks.anyMarks()) {
            Work& marked = works.emplace_back();
            marked.kind = Work::Kind::Marks;
            marked.time = works[0].time;
            marked.step = steps_;
            marked.unsaved = true;
            marked.marks = std::move(marks);
        }
        const bool marked = works.size() > 1;
        worker_->post(std::move(works));
        // Counted only after post succeeded.
        rowsHandedOver_ = end;
        unsavedMarks_ = unsavedMarks_ || marked;
    } catch (const std::bad_alloc&) {
        giveUp();
    }
}

void RecoveryWriter::marksChanged(const ItemTable& table, RowSpan rows, bool unsavedMarks) {
    // Waiting rows go first, so the worker has a row before its marks.
    catchUp();
    if (closed_ || !worker_) {
        return;
    }
    unsavedMarks_ = unsavedMarks;
    // Marks of rows not yet handed over are not sent. Example: a span [5,9) with 4 rows handed
    // over gives first 5 >= end 4, so the work stays a State work that still carries the step and
    // the unsaved flag.
    const std::size_t end = std::min({rows.end, rowsHandedOver_, table.rowCount()});
    try {
        std::vector<Work> works(1);
        works[0].time = clock_();
        works[0].step = ++steps_;
        works[0].unsaved = unsavedMarks;
        if (rows.first < end) {
            works[0].kind = Work::Kind::Marks;
            works[0].marks = MarkSnapshot::take(table, {rows.first, end});
        }
        worker_->post(std::move(works));
    } catch (const std::bad_alloc&) {
        giveUp();
    }
}

// Posts a State work with unsaved false at the current step; steps_ does not move.
void RecoveryWriter::markClean() {
    catchUp();
    if (closed_ || !worker_) {
        return;
    }
    unsavedMarks_ = false;
    try {
        std::vector<Work> works(1);
        works[0].time = clock_();
        works[0].step = steps_;
        worker_->post(std::move(works));
    } catch (const std::bad_alloc&) {
        giveUp();
    }
}

void RecoveryWriter::close(bool unsavedMarks) {
    if (closed_) {
        return;
    }
    // Waiting rows are handed over only when the files are to stay; otherwise they are dropped
    // below.
    if (unsavedMarks) {
        catchUp();
    }
    waitingRows_.reset();
    closed_ = true;
    unsavedMarks_ = unsavedMarks;
    if (!worker_) {
        return;
    }
    // A last State work marks the copy unsaved, and finish(true) flushes it before the thread
    // stops.
    if (unsavedMarks) {
        try {
            std::vector<Work> works(1);
            works[0].time = clock_();
            works[0].step = steps_;
            works[0].unsaved = true;
            worker_->post(std::move(works));
        } catch (const std::bad_alloc&) {
            // The copy stays as the last change left it.
        }
    }
    worker_->finish(unsavedMarks);
}

// Without memory to hand a change over, the copy can no longer follow the
// list: it is deleted rather than left to offer marks that are out of date.
void RecoveryWriter::giveUp() {
    // closed_ makes every later call return early, and trouble then reports nothing.
    closed_ = true;
    worker_->finish(false);
}

bool RecoveryWriter::flush() {
    catchUp();
    // With no worker, or after close, there is nothing to wait for, and that counts as success.
    return !worker_ || closed_ || worker_->flush();
}

std::optional<RecoveryTrouble> RecoveryWriter::trouble() const {
    if (!worker_ || closed_) {
        return std::nullopt;
    }
    return worker_->trouble();
}

std::string RecoveryWriter::copyPath() const {
    // Empty without a worker, and until the writing thread has opened a set.
    return worker_ ? worker_->copyPath() : std::string();
}

}  // namespace bestitem
