#pragma once

#include "host/atomic_file.h"

#include "sdk/win32.h"

#include <cstdint>
#include <memory>
#include <string>

// The temporary file that one output is written to before it is renamed over
// its path: written with every write checked, flushed and its size verified,
// and locked by its writer from its creation to its rename, so that another
// process can tell a temporary whose writer has gone from one being written.
// Removed when destroyed unless it was renamed.
class TemporaryFile final : public FileSink {
  public:
    // Creates `<path>.partial-<machine>-<process>-<run>-<n>` beside `path`:
    // <run> is 16 hex digits that no other run shares, since process ids
    // repeat from run to run.
    explicit TemporaryFile(const std::string& path);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const void* data, std::size_t size) override;
    // Flushes the file to the disk and checks that it holds all written.
    void Complete();
    // Renames the complete file over `path` and closes it. A destination
    // that another process holds open for a moment (it has just written the
    // same file) is waited for.
    void RenameOver(const std::string& path);

    // Removes a finished file, if there is one, waiting the same way.
    static void RemoveFinished(const std::string& path);

    // Renames the file at `path`, if there is one, to a temporary name of
    // this run, held and locked like any temporary: removed when destroyed
    // unless put back. Nothing when there is no file; waits for a file held
    // by another writer the same way.
    static std::unique_ptr<TemporaryFile> SetAside(const std::string& path);
    // Renames a file set aside back to its path, replacing what is there if
    // `replace`; false if it cannot.
    bool PutBack(bool replace);

    // Removes the temporaries in `folder` whose writer has gone: those a few
    // seconds old whose lock can be taken, whatever their writer's process
    // id. This run's own are left.
    static void RemoveAbandonedIn(const std::string& folder);

    // For a process ending at once: no temporary is created or renamed after
    // BeginClosing; RemoveAllUnfinished removes those still open. Neither
    // takes a lock or allocates.
    static void BeginClosing();
    static bool Closing();
    static void RemoveAllUnfinished();

    // Room on a simulated disk for each file, for tests; the maximum means
    // the real disk.
    static void SimulateRoom(std::uint64_t room);

  private:
    // A file opened already, not yet renamed.
    TemporaryFile(const std::string& path, HANDLE existing);
    [[noreturn]] void Fail(DWORD error) const;
    void Discard() noexcept;

    std::string path_; // the file this one becomes, named in failures
    std::string name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int slot_ = -1;
    std::uint64_t written_ = 0;
};
