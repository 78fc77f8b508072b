/*
 * Deletes leftovers from a documents folder in two passes. The first walks the tree and collects
 * candidates by name alone; the second drops those that are on the keep list, open in a process or
 * recently changed, and removes the rest. Paths are compared as exact values, so both sides must
 * be in the same resolved form. Filesystem errors are not reported: whatever cannot be examined or
 * removed is left out of the result.
 */
#include "operations/WorkingFileSweep.h"

#include "operations/WorkingFiles.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace velora {
namespace fs = std::filesystem;
namespace {

bool isPartialFile(const std::string& name) {
    return name.size() > 1 && name.front() == '.' && name.find(".partial-") != std::string::npos;
}

// Both paths must already have gone through normal(), since the parent is compared exactly; a file
// of the same name in a subfolder does not match.
bool isFilterResult(const fs::path& file, const fs::path& documents) {
    const std::string name = file.filename().string();
    return file.parent_path() == documents &&
           name.rfind(workingfiles::effectVideoNamePrefix(), 0) == 0;
}

// Resolves links so that a path can equal the targets read from /proc; when that fails, only "."
// and ".." are tidied textually.
fs::path normal(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

}  // namespace

std::vector<fs::path> filesOpenInAnyProcess() {
    std::vector<fs::path> open;
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string pid = process->path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) {
            continue;
        }
        std::error_code listError;  // other users' processes do not show their files
        for (fs::directory_iterator fd(process->path() / "fd", listError), fdEnd;
             !listError && fd != fdEnd; fd.increment(listError)) {
            std::error_code linkError;
            fs::path target = fs::read_symlink(fd->path(), linkError);
            // Sockets and pipes read as text such as "socket:[123]", which is not absolute, so
            // they drop out here.
            if (!linkError && target.is_absolute()) {
                open.push_back(std::move(target));
            }
        }
    }
    return open;
}

std::vector<fs::path> sweepUnreachableWorkingFiles(const fs::path& documentsFolder,
                                                   const SweepOptions& options) {
    std::vector<fs::path> removed;
    const fs::path documents = normal(documentsFolder);
    std::error_code error;
    if (!fs::is_directory(documents, error)) {
        return removed;
    }
    std::vector<fs::path> candidates;
    for (fs::recursive_directory_iterator entry(documents, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        // is_regular_file follows links, so links need their own test; otherwise normal() would
        // turn one into its target and offer that for removal.
        if (!entry->is_regular_file(typeError) || entry->is_symlink(typeError)) {
            continue;
        }
        const fs::path file = normal(entry->path());
        if (isPartialFile(file.filename().string()) || isFilterResult(file, documents)) {
            candidates.push_back(file);
        }
    }
    if (candidates.empty()) {
        return removed;
    }
    std::set<fs::path> reachable;
    for (const fs::path& kept : options.keep) {
        reachable.insert(normal(kept));
    }
    // Read after the candidates are listed, so a file created since then is not at risk.
    for (const fs::path& open : filesOpenInAnyProcess()) {
        reachable.insert(open);
    }
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& file : candidates) {
        std::error_code timeError;
        const fs::file_time_type changed = fs::last_write_time(file, timeError);
        // With the default 60 s, a file changed 30 s ago stays, as does one dated in the future,
        // whose age is negative.
        if (timeError || now - changed < options.settle || reachable.count(file) > 0) {
            continue;
        }
        std::error_code removeError;
        // False without an error when the file is already gone, so of two sweeps only the one that
        // removed it lists it.
        if (fs::remove(file, removeError)) {
            removed.push_back(file);
        }
    }
    return removed;
}

}  // namespace velora
