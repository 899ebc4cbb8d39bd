#include "host/atomic_file.h"

#include "host/host_error.h"

#include "sdk/win32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The temporary files being written, so that a process that must end at once
// can remove them; held while a set of files is renamed into place, so that
// such an end never comes between two renames of one set.
std::mutex unfinishedLock;
std::set<std::string> unfinished;

// A name beside `path` that no other writer uses: farm tasks on other machines
// may write the same frame, and Wine's process ids repeat from one machine to
// the next.
std::string TemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    char machine[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof machine;
    if (!GetComputerNameA(machine, &size)) {
        machine[0] = '\0';
    }
    return path + ".partial-" + machine + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
}

void Forget(const std::vector<std::string>& temporaries, std::size_t from) {
    for (std::size_t k = from; k < temporaries.size(); ++k) {
        DeleteFileA(temporaries[k].c_str());
        unfinished.erase(temporaries[k]);
    }
}

} // namespace

void ReplaceWithCompleteFiles(const std::vector<FileWrite>& files) {
    std::vector<std::string> temporaries;
    try {
        for (const FileWrite& file : files) {
            temporaries.push_back(TemporaryBeside(file.path));
            {
                const std::lock_guard lock(unfinishedLock);
                unfinished.insert(temporaries.back());
            }
            file.write(temporaries.back());
        }
    } catch (...) {
        const std::lock_guard lock(unfinishedLock);
        Forget(temporaries, 0);
        throw;
    }
    const std::lock_guard lock(unfinishedLock);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!MoveFileExA(temporaries[k].c_str(), files[k].path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Forget(temporaries, k);
            throw HostError(EXIT_BAD_INPUT, "cannot write '" + files[k].path + "'");
        }
        unfinished.erase(temporaries[k]);
    }
}

void RemoveUnfinishedFilesForExit() {
    unfinishedLock.lock(); // kept: the process ends before anyone else may write
    for (const std::string& temporary : unfinished) {
        DeleteFileA(temporary.c_str());
    }
}

void ReplaceWithCompleteFile(const std::string& path,
                             const std::function<void(const std::string&)>& write) {
    ReplaceWithCompleteFiles({FileWrite{path, write}});
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    return ReadFileStart(path, std::numeric_limits<std::size_t>::max());
}

std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw HostError(EXIT_BAD_INPUT, "cannot read '" + path + "'");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while (bytes.size() < limit &&
           (got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file.get())) >
               0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get()) != 0) {
        throw HostError(EXIT_BAD_INPUT, "cannot read '" + path + "'");
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ReplaceWithCompleteFile(path, [&](const std::string& temporary) {
        File file(std::fopen(temporary.c_str(), "wb"));
        const bool written =
            file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        const bool closed = file && std::fclose(file.release()) == 0;
        if (!written || !closed) {
            throw HostError(EXIT_BAD_INPUT, "cannot write '" + path + "'");
        }
    });
}
