#include "host/temporary_file.h"

#include "host/host_error.h"
#include "host/imaging.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The byte that a writer locks in its temporary, far past any data, so that
// the lock never stands in the way of reading or writing the file itself.
constexpr DWORD LOCK_OFFSET_HIGH = 0x100; // at 1 TiB

// A temporary younger than this may be one whose writer has created it and
// not yet locked it.
constexpr std::uint64_t ABANDONED_AFTER_100NS = 5ull * 10'000'000;
// The same for another machine's temporaries, whose lock this machine sees
// only where the shared disk passes locks on (some mounts keep them local):
// long enough for any set of files to be written.
constexpr std::uint64_t FOREIGN_ABANDONED_AFTER_100NS = 600ull * 10'000'000;

// How long a destination held open by another writer is waited for.
constexpr DWORD HELD_WAIT_MS = 5000;

// The temporaries being written, where a process that ends at once can find
// them without a lock or an allocation: a slot is claimed, filled, then held.
enum SlotState : int { FREE, CLAIMED, HELD };
struct Slot {
    std::atomic<int> state{FREE};
    char name[MAX_PATH] = {};
};
constexpr int SLOTS = 256;
Slot slots[SLOTS];
std::atomic<bool> closing{false};
std::atomic<std::uint64_t> simulatedRoom{std::numeric_limits<std::uint64_t>::max()};

// The slot that holds `name`, or -1 when all are taken (the temporary is
// still removed by its writer, or later by another run's sweep).
int Register(const std::string& name) {
    if (name.size() >= MAX_PATH) {
        return -1;
    }
    for (int k = 0; k < SLOTS; ++k) {
        int expected = FREE;
        if (slots[k].state.compare_exchange_strong(expected, CLAIMED)) {
            std::memcpy(slots[k].name, name.c_str(), name.size() + 1);
            slots[k].state.store(HELD);
            return k;
        }
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0) {
        slots[slot].state.store(FREE);
    }
}

const std::string& Machine() {
    static const std::string name = [] {
        char machine[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof machine;
        if (!GetComputerNameA(machine, &size)) {
            machine[0] = '\0';
        }
        return std::string(machine);
    }();
    return name;
}

// What this process's temporaries have after ".partial-": farm tasks on other
// machines may write the same frame, and Wine's process ids repeat from one
// machine to the next.
const std::string& OwnMark() {
    static const std::string mark = Machine() + "-" + std::to_string(GetCurrentProcessId()) + "-";
    return mark;
}

constexpr const char* PARTIAL = ".partial-";

std::string NameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + PARTIAL + OwnMark() + std::to_string(counter++);
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer's machine of a temporary named
// `<file>.partial-<machine>-<process>-<n>`; nothing for other names.
std::optional<std::string> WriterMachine(const std::string& name) {
    const std::size_t at = name.rfind(PARTIAL);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string tail = name.substr(at + std::strlen(PARTIAL));
    const std::size_t last = tail.rfind('-');
    if (last == std::string::npos || last == 0 || !AllDigits(tail.substr(last + 1))) {
        return std::nullopt;
    }
    const std::size_t before = tail.rfind('-', last - 1);
    if (before == std::string::npos || !AllDigits(tail.substr(before + 1, last - before - 1))) {
        return std::nullopt;
    }
    return tail.substr(0, before);
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsDiskFull(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

std::string Reason(DWORD error, const std::string& path) {
    if (IsFolder(path)) {
        return "a folder is in the way";
    }
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such folder";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_WRITE_PROTECT:
        return "the disk is read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "the file is in use";
    case ERROR_INVALID_NAME:
        return "not a valid file name";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the path is too long";
    default:
        return "error " + std::to_string(error);
    }
}

[[noreturn]] void FailWriting(const std::string& path, DWORD error) {
    if (IsDiskFull(error)) {
        throw HostError(EXIT_BAD_INPUT, "disk full writing '" + path + "'");
    }
    throw HostError(EXIT_BAD_INPUT, "cannot write '" + path + "': " + Reason(error, path));
}

// Calls `attempt` until it succeeds, or fails for another reason than
// `path` being held open by someone else, or a few seconds have passed.
// Another writer of the same file holds it open for a moment after its
// rename, and Wine refuses to replace or remove a file while it is open.
// 0 on success, else the last error.
template <typename Attempt> DWORD RetryWhileHeld(const std::string& path, Attempt attempt) {
    DWORD pause = 1;
    DWORD waited = 0;
    for (;;) {
        if (attempt()) {
            return 0;
        }
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!held || IsFolder(path) || waited >= HELD_WAIT_MS || closing.load()) {
            return error;
        }
        Sleep(pause);
        waited += pause;
        pause = std::min<DWORD>(pause * 2, 50);
    }
}

std::wstring FullWidePath(const std::string& path) {
    const std::wstring given = imageio::Wide(path);
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return given;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    full.resize(written);
    return full;
}

// Renames the open file over `path`, replacing what is there: by the
// handle, so that the destination is never opened to look at it first.
bool RenameHandle(HANDLE handle, const std::wstring& path) {
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes) / 8 + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, path.data(), nameBytes);
    return SetFileInformationByHandle(handle, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size() * 8)) != 0;
}

OVERLAPPED LockPlace() {
    OVERLAPPED place{};
    place.OffsetHigh = LOCK_OFFSET_HIGH;
    return place;
}

// Whether the writer of the temporary at `path` has gone: its lock can be
// taken. A file that cannot be opened or locked for another reason (a disk
// without locks) is never judged gone.
bool WriterGone(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    OVERLAPPED place = LockPlace();
    const bool taken =
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
    CloseHandle(file); // and the lock with it
    return taken;
}

std::uint64_t Ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& path) : path_(path), name_(NameBeside(path)) {
    if (closing.load()) {
        throw HostError(EXIT_ABORTED, "the program is ending; nothing written");
    }
    slot_ = Register(name_);
    // Shared for reading, so that a sweep can test the lock, and for
    // deleting, so that a process ending at once can remove it by its name.
    handle_ =
        CreateFileA(name_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        Unregister(slot_);
        FailWriting(path_, error);
    }
    // Held until the rename or the writer's end. Where the disk has no locks
    // the temporary looks alive to every sweep, which is the safe side.
    OVERLAPPED place = LockPlace();
    LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place);
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::Discard() noexcept {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    DeleteFileA(name_.c_str()); // gone when the handle closes
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    Unregister(slot_);
}

void TemporaryFile::Fail(DWORD error) const {
    FailWriting(path_, error);
}

void TemporaryFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 26));
        const std::uint64_t room = simulatedRoom.load();
        const bool simulatedFull =
            room != std::numeric_limits<std::uint64_t>::max() && written_ + chunk > room;
        if (simulatedFull) {
            chunk = static_cast<DWORD>(room > written_ ? room - written_ : 0);
        }
        DWORD done = 0;
        if (chunk > 0 && !WriteFile(handle_, bytes, chunk, &done, nullptr)) {
            Fail(GetLastError());
        }
        written_ += done;
        bytes += done;
        size -= done;
        // A write that stores less than it was given and says nothing has
        // found the disk full.
        if (size > 0 && (simulatedFull || done == 0)) {
            Fail(ERROR_DISK_FULL);
        }
    }
}

void TemporaryFile::Complete() {
    if (!FlushFileBuffers(handle_)) {
        Fail(GetLastError());
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) {
        Fail(GetLastError());
    }
    if (static_cast<std::uint64_t>(size.QuadPart) != written_) {
        throw HostError(EXIT_BAD_INPUT, "cannot write '" + path_ + "': the disk holds " +
                                            std::to_string(size.QuadPart) + " of its " +
                                            std::to_string(written_) + " bytes");
    }
}

void TemporaryFile::RenameOver(const std::string& path) {
    const std::wstring destination = FullWidePath(path);
    const DWORD error = RetryWhileHeld(path, [&] { return RenameHandle(handle_, destination); });
    if (error != 0) {
        FailWriting(path, error);
    }
    // The name is the output's now: nothing may remove it any more.
    Unregister(slot_);
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
        FailWriting(path, GetLastError());
    }
}

void TemporaryFile::RemoveFinished(const std::string& path) {
    const DWORD error = RetryWhileHeld(path, [&] {
        if (DeleteFileA(path.c_str())) {
            return true;
        }
        const DWORD why = GetLastError();
        SetLastError(why);
        return why == ERROR_FILE_NOT_FOUND;
    });
    if (error != 0) {
        FailWriting(path, error);
    }
}

void TemporaryFile::RemoveAbandonedIn(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    const std::string pattern = folder + "\\*" + PARTIAL + "*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    do {
        const std::string name = found.cFileName;
        const std::optional<std::string> machine = WriterMachine(name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !machine ||
            name.find(PARTIAL + OwnMark()) != std::string::npos) {
            continue;
        }
        const std::uint64_t written = Ticks(found.ftLastWriteTime);
        const std::uint64_t age =
            *machine == Machine() ? ABANDONED_AFTER_100NS : FOREIGN_ABANDONED_AFTER_100NS;
        if (written > Ticks(now) || Ticks(now) - written < age) {
            continue;
        }
        const std::string path = folder + "\\" + name;
        if (WriterGone(path)) {
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void TemporaryFile::BeginClosing() {
    closing.store(true);
}

bool TemporaryFile::Closing() {
    return closing.load();
}

void TemporaryFile::RemoveAllUnfinished() {
    for (Slot& slot : slots) {
        if (slot.state.load() == HELD) {
            DeleteFileA(slot.name);
        }
    }
}

void TemporaryFile::SimulateRoom(std::uint64_t room) {
    simulatedRoom.store(room);
}
