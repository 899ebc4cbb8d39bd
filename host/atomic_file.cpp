#include "host/atomic_file.h"

#include "host/host_error.h"
#include "host/temporary_file.h"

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

// Counts the sets of files being renamed into place, so that a process that
// must end at once waits for them (a while) rather than come between two
// renames of one set; once `closing` is set, no set starts renaming.
std::atomic<int> renaming{0};

class RenamingSet {
  public:
    RenamingSet() {
        ++renaming;
        if (TemporaryFile::Closing()) {
            --renaming;
            throw HostError(EXIT_ABORTED, "the program is ending; nothing written");
        }
    }
    ~RenamingSet() { --renaming; }
    RenamingSet(const RenamingSet&) = delete;
    RenamingSet& operator=(const RenamingSet&) = delete;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Removes the debris of dead writers from each folder the first time this
// process writes into it.
void SweepFoldersOnce(const std::vector<FileWrite>& files) {
    static std::mutex sweptLock;
    static std::set<std::string> swept;
    for (const FileWrite& file : files) {
        const std::string folder = FolderOf(file.path);
        const std::lock_guard lock(sweptLock);
        if (swept.insert(folder).second) {
            TemporaryFile::RemoveAbandonedIn(folder);
        }
    }
}

// Puts back what RenameSet has changed when one of its renames failed:
// `setAside[k]` is the old file of `files[k]`, if there was one, and
// `renamed[k]` whether the new one is in place. The first file comes back
// last, and only if every other did: it must never stand beside a mix.
void PutBackOldFiles(const std::vector<FileWrite>& files,
                     const std::vector<std::unique_ptr<TemporaryFile>>& setAside,
                     const std::vector<bool>& renamed) {
    bool whole = true;
    for (std::size_t k = files.size(); k-- > 1;) {
        if (setAside[k]) {
            whole = setAside[k]->PutBack(true) && whole;
        } else if (renamed[k]) {
            try {
                TemporaryFile::RemoveFinished(files[k].path);
            } catch (const HostError&) {
                whole = false;
            }
        }
    }
    // Not over a first file that another writer has put in place meanwhile.
    if (whole && setAside.front()) {
        setAside.front()->PutBack(false);
    }
}

// Renames a set of several complete files into place in the order that keeps
// it whole for whoever judges it by its first file (--skip-existing): the
// first file's old one is set aside, so that it is absent until the first
// file is renamed in last. The others' old files are set aside as well, so
// that a rename that fails puts every old file back. The old files set aside
// are removed at the end; a process killed in between leaves them as debris,
// with the first file absent.
void RenameSet(const std::vector<FileWrite>& files,
               const std::vector<std::unique_ptr<TemporaryFile>>& temporaries) {
    std::vector<std::unique_ptr<TemporaryFile>> setAside(files.size());
    std::vector<bool> renamed(files.size(), false);
    try {
        setAside.front() = TemporaryFile::SetAside(files.front().path);
        for (std::size_t k = 1; k < files.size(); ++k) {
            setAside[k] = TemporaryFile::SetAside(files[k].path);
            temporaries[k]->RenameOver(files[k].path);
            renamed[k] = true;
        }
        temporaries.front()->RenameOver(files.front().path);
    } catch (const HostError&) {
        PutBackOldFiles(files, setAside, renamed);
        throw;
    }
}

} // namespace

void ReplaceWithCompleteFiles(const std::vector<FileWrite>& files) {
    if (files.empty()) {
        return;
    }
    SweepFoldersOnce(files);
    // Each temporary file is removed by its destructor unless renamed.
    std::vector<std::unique_ptr<TemporaryFile>> temporaries;
    for (const FileWrite& file : files) {
        temporaries.push_back(std::make_unique<TemporaryFile>(file.path));
        file.write(*temporaries.back());
        temporaries.back()->Complete();
    }
    const RenamingSet renamingSet;
    if (files.size() == 1) {
        temporaries.front()->RenameOver(files.front().path);
        return;
    }
    RenameSet(files, temporaries);
}

void RemoveUnfinishedFilesForExit() {
    TemporaryFile::BeginClosing();
    // A while for the renames under way; the thread that renames may be the
    // one that crashed, so not for ever.
    for (int waited = 0; renaming.load() > 0 && waited < 2000; waited += 10) {
        Sleep(10);
    }
    TemporaryFile::RemoveAllUnfinished();
}

void ReplaceWithCompleteFile(const std::string& path, const std::function<void(FileSink&)>& write) {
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
    ReplaceWithCompleteFile(path,
                            [&bytes](FileSink& sink) { sink.Write(bytes.data(), bytes.size()); });
}

SimulatedFullDisk::SimulatedFullDisk(std::uint64_t room) {
    TemporaryFile::SimulateRoom(room);
}

SimulatedFullDisk::~SimulatedFullDisk() {
    TemporaryFile::SimulateRoom(std::numeric_limits<std::uint64_t>::max());
}
