#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where a file's content goes: each call adds to what came before. A write
// that fails throws HostError (EXIT_BAD_INPUT) naming the file and the cause,
// "disk full writing 'x.tif'" or "cannot write 'x.tif': <reason>".
class FileSink {
  public:
    virtual void Write(const void* data, std::size_t size) = 0;

  protected:
    ~FileSink() = default;
};

// One file to write: `write` gives the sink the file's whole content.
struct FileWrite {
    std::string path;
    std::function<void(FileSink&)> write;
};

// Replaces the files only with complete ones: each is written to a temporary
// file beside it first (`<path>.partial-<machine>-<process>-<run>-<n>`, <run>
// being this run's own 16 hex digits), flushed to the disk and its size
// checked; only when every one is complete are they renamed over their
// paths. If a write fails, every temporary file is removed and every path is
// left as it was.
//
// The first file is the one that says the set is complete, and the renames
// keep it so whatever stops them (a failure, a kill, a power cut): when there
// are several files, the first one's old file is renamed aside (to a
// temporary name of this run) before any other is renamed, then the others
// are renamed, and the first one last. So wherever the renames stop, the
// first file either is absent or was renamed with all the others of its set.
// The others' old files are renamed aside too, and removed at the end; a
// rename that fails puts every old file back, the first one last, and the
// failure is thrown. A process killed in between leaves the first file
// absent and the old files aside as debris.
//
// Several processes may write the same paths at once: a rename that finds
// its destination held open by another writer, which has just completed it,
// waits for it and tries again.
//
// Debris: each temporary file is locked by its writer from its creation to
// its rename, and the old files set aside while they are aside. The first
// write into a folder removes the temporaries there whose lock can be taken
// and that are a few seconds old, those of earlier runs with the same process
// id included: their writer has ended without finishing them (killed, or its
// machine went down). Temporaries named by earlier versions,
// `<path>.partial-<machine>-<process>-<n>`, are removed the same way.
void ReplaceWithCompleteFiles(const std::vector<FileWrite>& files);

// For a process about to end at once, from a console control handler or an
// unhandled-exception filter: removes every temporary file still being
// written and lets no other file be renamed into place after it. It waits a
// bounded time for renames under way to end, so that it does not come
// between two renames of one set; if they do not end (the crashing thread
// may be the one renaming), it removes the temporaries all the same. It takes
// no lock that it could wait on for ever and allocates nothing.
void RemoveUnfinishedFilesForExit();

// The same for one file.
void ReplaceWithCompleteFile(const std::string& path, const std::function<void(FileSink&)>& write);

// The whole content of a file, or a HostError (EXIT_BAD_INPUT).
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// The first `limit` bytes of a file, or all of it if it is shorter: a file
// that should be small is read no further than one byte past its size.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit);

// Writes `bytes` to `path` through ReplaceWithCompleteFile.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// While one lives, every file written through ReplaceWithCompleteFiles finds
// the disk full after `room` bytes: tests reach the failure paths with it.
class SimulatedFullDisk {
  public:
    explicit SimulatedFullDisk(std::uint64_t room);
    ~SimulatedFullDisk();
    SimulatedFullDisk(const SimulatedFullDisk&) = delete;
    SimulatedFullDisk& operator=(const SimulatedFullDisk&) = delete;
};
