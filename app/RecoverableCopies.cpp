#include "app/RecoveryCopy.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

#include "app/RecoveryFileNames.h"
#include "app/Texts.h"
#include "formats/FileBytes.h"
#include "formats/FileWriter.h"
#include "formats/LocalDate.h"

namespace bestitem {
using namespace recovery_names;

namespace {

// The sets of files in the folder, by their path without the suffix.
std::vector<std::string> setsIn(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : folderEntryNames(folder)) {
        if (!name.starts_with(kNamePrefix)) {
            continue;
        }
        for (std::string_view suffix :
             {kCopySuffix, kNewCopySuffix, kBehindSuffix, kRowsSuffix, kLogSuffix, kLockSuffix}) {
            if (name.size() > kNamePrefix.size() + suffix.size() && name.ends_with(suffix)) {
                names.insert(name.substr(0, name.size() - suffix.size()));
            }
        }
    }
    std::vector<std::string> bases;
    for (const std::string& name : names) {
        bases.push_back(joinPath(folder, name));
    }
    return bases;
}

void removeSet(const std::string& base) {
    for (std::string_view suffix :
         {kCopySuffix, kNewCopySuffix, kBehindSuffix, kRowsSuffix, kLogSuffix}) {
        removeFile(withSuffix(base, suffix));
    }
}

// Renames the set's files to *.bad; the copy's new name, or empty when it could
// not be moved.
std::string setAside(const std::string& base) {
    std::string kept;
    for (std::string_view suffix : {kCopySuffix, kBehindSuffix, kLogSuffix, kRowsSuffix}) {
        const std::string path = withSuffix(base, suffix);
        if (entryKind(path) == EntryKind::Missing) {
            continue;
        }
        for (int n = 1; n <= 100; ++n) {
            const std::string target =
                n == 1 ? path + std::string(kSetAsideSuffix)
                       : path + "." + std::to_string(n) + std::string(kSetAsideSuffix);
            if (renameEntry(path, target)) {
                if (suffix == kCopySuffix || (suffix == kBehindSuffix && kept.empty())) {
                    kept = target;
                }
                break;
            }
        }
    }
    return kept;
}

// Which set a file set aside belongs to: its name without ".bad", the number
// a second set of the same name got, and the file's own suffix; empty for a
// name of something else.
std::string setAsideSetOf(std::string_view name) {
    if (!name.starts_with(kNamePrefix) || !name.ends_with(kSetAsideSuffix)) {
        return {};
    }
    name.remove_suffix(kSetAsideSuffix.size());
    std::string_view number;
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot + 1 < name.size() &&
        name.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
        number = name.substr(dot);
        name = name.substr(0, dot);
    }
    for (std::string_view suffix : {kCopySuffix, kBehindSuffix, kLogSuffix, kRowsSuffix}) {
        if (name.size() > kNamePrefix.size() + suffix.size() && name.ends_with(suffix)) {
            name.remove_suffix(suffix.size());
            return std::string(name) + std::string(number);
        }
    }
    return {};
}

// Keeps the newest few sets of damaged files, so that a run of them cannot
// fill the folder; a set is as new as its newest file.
void pruneSetAside(const std::string& folder) {
    struct SetAside {
        std::int64_t time = 0;
        std::vector<std::string> files;
    };
    std::map<std::string, SetAside> sets;
    for (const std::string& name : folderEntryNames(folder)) {
        const std::string set = setAsideSetOf(name);
        const std::string path = joinPath(folder, name);
        if (set.empty() || entryKind(path) != EntryKind::OwnFile) {
            continue;
        }
        SetAside& entry = sets[set];
        entry.time = std::max(entry.time, lastWriteTime(path));
        entry.files.push_back(path);
    }
    std::vector<const SetAside*> newestFirst;
    for (const auto& [name, set] : sets) {
        newestFirst.push_back(&set);
    }
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const SetAside* a, const SetAside* b) { return a->time > b->time; });
    for (std::size_t i = kKeptSetsAside; i < newestFirst.size(); ++i) {
        for (const std::string& file : newestFirst[i]->files) {
            removeFile(file);
        }
    }
}

// `version`: the format of a copy of another version; 0 for damage.
std::string unreadableNotice(const std::string& base, std::uint32_t version = 0) {
    const std::string kept = setAside(base);
    if (kept.empty()) {
        return texts::recoveryCopyUnreadableText(withSuffix(base, kCopySuffix));
    }
    return version != 0 ? texts::recoveryCopyOtherVersionText(kept, version)
                        : texts::recoveryCopySetAsideText(kept);
}

// A file's size without reading it; 0 when it is missing.
std::uint64_t sizeOf(const std::string& path) {
    std::string nothing;
    std::uint64_t size = 0;
    readPrivateFile(path, 0, nothing, &size);
    return size;
}

// The set's copy: the current one, else the one that fell behind.
std::string copyOf(const std::string& base, bool* behind = nullptr) {
    const std::string current = withSuffix(base, kCopySuffix);
    const bool useBehind = entryKind(current) == EntryKind::Missing &&
                           entryKind(withSuffix(base, kBehindSuffix)) != EntryKind::Missing;
    if (behind != nullptr) {
        *behind = useBehind;
    }
    return useBehind ? withSuffix(base, kBehindSuffix) : current;
}

// Sizes come first: the rows file bounds how many rows a copy may claim (two
// bytes a row at least), and that bounds the copy and its log, so a huge or
// crafted file is set aside without being read or making any rows.
recovery::Damage readState(const std::string& base, recovery::CopyState& state, bool& behind) {
    const std::uint64_t rowsBytes = sizeOf(withSuffix(base, kRowsSuffix));
    const std::uint64_t maxRows = rowsBytes / 2;
    constexpr std::uint64_t kSlack = std::uint64_t{2} << 20;
    std::string copy;
    std::string log;
    // Four bits a row, and cells kept aside of a few bytes each.
    if (readPrivateFile(copyOf(base, &behind), kSlack + maxRows * 16, copy) != PrivateRead::Read) {
        return recovery::Damage::Damaged;
    }
    const std::uint64_t maxLog = 2 * copy.size() + kSlack + maxRows * 64;
    const PrivateRead logRead = readPrivateFile(withSuffix(base, kLogSuffix), maxLog, log);
    if (logRead != PrivateRead::Read && logRead != PrivateRead::Missing) {
        return recovery::Damage::Damaged;
    }
    return recovery::readCopy(copy, log, state, maxRows);
}

bool readList(const std::string& base, const recovery::CopyState& state, RecoveredList& list) {
    const std::uint64_t rowCount = state.marks.rowCount();
    if (rowCount > 0) {
        std::string rows;
        if (readPrivateFile(withSuffix(base, kRowsSuffix), ~std::uint64_t{0}, rows) !=
                PrivateRead::Read ||
            recovery::readRows(rows, state.setId, rowCount, list.table, list.loads) !=
                recovery::Damage::None) {
            return false;
        }
    }
    if (list.table.rowCount() != rowCount) {
        return false;
    }
    state.marks.copyInto(list.table);
    list.savedAt = state.time;
    list.step = state.step;
    list.markedRows = static_cast<std::size_t>(state.marks.markedRows());
    return true;
}

struct Candidate {
    std::string base;
    ProcessLock lock;
    recovery::CopyState state;
    bool behind = false;
};

}  // namespace

std::string RecoverableCopy::question() const {
    return texts::recoveryQuestion(
        rowCount(), markedRowCount(), localDateTimeOf(savedAt()), currentLocalDate(),
        list_.behind ? std::optional<std::uint64_t>(list_.step) : std::nullopt);
}

void RecoverableCopy::discard() {
    if (!lock_) {
        return;
    }
    removeSet(base_);
    lock_->removeAndRelease();
    lock_.reset();
}

RecoverySearch findRecoverable(const std::string& folder) {
    RecoverySearch search;
    if (folder.empty()) {
        return search;
    }
    // No save writes into this folder: a save's temporary file found here is a
    // leftover, cut short by a kill, and goes.
    for (const std::string& name : folderEntryNames(folder)) {
        if (name.starts_with(".bestitem-") &&
            entryKind(joinPath(folder, name)) == EntryKind::OwnFile) {
            removeFile(joinPath(folder, name));
        }
    }
    pruneSetAside(folder);
    std::vector<Candidate> candidates;
    for (const std::string& base : setsIn(folder)) {
        std::optional<ProcessLock> lock = ProcessLock::tryAcquire(withSuffix(base, kLockSuffix));
        if (!lock) {
            continue;  // its program still runs
        }
        if (entryKind(copyOf(base)) == EntryKind::Missing) {
            removeSet(base);  // the program ended before its first copy
            lock->removeAndRelease();
            continue;
        }
        recovery::CopyState state;
        bool behind = false;
        recovery::Damage damage = recovery::Damage::Damaged;
        try {
            damage = readState(base, state, behind);
        } catch (const std::bad_alloc&) {
        }
        removeFile(withSuffix(base, kNewCopySuffix));  // a write cut short by the end
        if (damage != recovery::Damage::None) {
            search.notices.push_back(unreadableNotice(
                base, damage == recovery::Damage::WrongVersion ? state.version : 0));
            lock->removeAndRelease();
        } else if (!state.unsaved) {
            removeSet(base);
            lock->removeAndRelease();
        } else {
            if (!behind) {
                removeFile(withSuffix(base, kBehindSuffix));  // a new copy was made after it
            }
            candidates.push_back({base, std::move(*lock), std::move(state), behind});
        }
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.state.time > b.state.time; });
    // The older ones stay on disk, for the start after this one.
    for (Candidate& candidate : candidates) {
        RecoveredList list;
        list.behind = candidate.behind;
        bool read = false;
        try {
            read = readList(candidate.base, candidate.state, list);
        } catch (const std::bad_alloc&) {
        }
        if (!read) {
            search.notices.push_back(unreadableNotice(candidate.base));
            candidate.lock.removeAndRelease();
            continue;
        }
        search.copy = RecoverableCopy(candidate.base, std::move(candidate.lock), std::move(list));
        break;
    }
    return search;
}

}  // namespace bestitem
