#include "host/temporary_file.h"

#include "host/host_error.h"
#include "host/imaging.h"

#include <ntsecapi.h>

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

// How many names a temporary tries when the ones it takes exist already.
constexpr int NAME_TRIES = 16;

bool IsTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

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

// A number that no other run shares, not even one with the same process id:
// Wine gives out the same ids again from one run to the next, and other
// machines' runs may write into the same folder.
std::uint64_t RunNumber() {
    std::uint64_t number = 0;
    if (RtlGenRandom(&number, sizeof number)) {
        return number;
    }
    // Without random numbers: when this process started, in 100-ns ticks,
    // which another run of the same id on this machine cannot share.
    FILETIME created{};
    FILETIME unused[3] = {};
    GetProcessTimes(GetCurrentProcess(), &created, &unused[0], &unused[1], &unused[2]);
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

constexpr std::size_t RUN_DIGITS = 16;

std::string Hex(std::uint64_t number) {
    std::string digits(RUN_DIGITS, '0');
    for (std::size_t k = RUN_DIGITS; k-- > 0; number >>= 4) {
        digits[k] = "0123456789abcdef"[number & 15];
    }
    return digits;
}

// What this run's temporaries have after ".partial-", before their count:
// `<machine>-<process>-<run>`.
const std::string& OwnWriter() {
    static const std::string writer =
        Machine() + "-" + std::to_string(GetCurrentProcessId()) + "-" + Hex(RunNumber());
    return writer;
}

constexpr const char* PARTIAL = ".partial-";

std::string NameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + PARTIAL + OwnWriter() + "-" + std::to_string(counter++);
}

bool AllOf(const std::string& text, const char* characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

bool AllDigits(const std::string& text) {
    return AllOf(text, "0123456789");
}

// The writer of a temporary, from its name.
struct Writer {
    std::string machine;
    std::string whole; // all before the count: OwnWriter() for this run's
};

// The writer of a temporary named `<file>.partial-<machine>-<process>-<run>-<n>`
// (the run: 16 lowercase hex digits), or of one that earlier versions named
// `<file>.partial-<machine>-<process>-<n>`; nothing for other names. Read from
// the right, since a machine's name may hold '-' and digits. The two forms
// cannot be taken for each other: a process id has at most 10 digits.
std::optional<Writer> WriterOf(const std::string& name) {
    const std::size_t at = name.rfind(PARTIAL);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string tail = name.substr(at + std::strlen(PARTIAL));
    // Up to three fields from the tail's right end; `end` where they begin.
    std::vector<std::string> fields;
    std::size_t end = tail.size();
    while (fields.size() < 3) {
        const std::size_t dash = end == 0 ? std::string::npos : tail.rfind('-', end - 1);
        if (dash == std::string::npos) {
            break;
        }
        fields.push_back(tail.substr(dash + 1, end - dash - 1));
        end = dash;
    }
    const auto writer = [&](std::size_t machineEnd, std::size_t countStart) {
        return Writer{tail.substr(0, machineEnd), tail.substr(0, countStart - 1)};
    };
    if (fields.size() < 2 || !AllDigits(fields[0])) {
        return std::nullopt;
    }
    const std::size_t countStart = tail.size() - fields[0].size();
    if (fields.size() == 3 && fields[1].size() == RUN_DIGITS &&
        AllOf(fields[1], "0123456789abcdef") && AllDigits(fields[2])) {
        return writer(end, countStart);
    }
    if (AllDigits(fields[1])) {
        return writer(countStart - fields[1].size() - 2, countStart);
    }
    return std::nullopt;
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

// Renames the open file to `path`, replacing what is there if `replace`: by
// the handle, so that the destination is never opened to look at it first.
bool RenameHandle(HANDLE handle, const std::wstring& path, bool replace) {
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes) / 8 + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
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

TemporaryFile::TemporaryFile(const std::string& path) : path_(path) {
    if (closing.load()) {
        throw HostError(EXIT_ABORTED, "the program is ending; nothing written");
    }
    // Shared for reading, so that a sweep can test the lock, and for
    // deleting, so that a process ending at once can remove it by its name.
    // A name that exists already (debris that happens to bear this run's
    // name) passes to the next.
    DWORD error = ERROR_FILE_EXISTS;
    for (int tries = 0; tries < NAME_TRIES && IsTaken(error); ++tries) {
        name_ = NameBeside(path);
        slot_ = Register(name_);
        handle_ =
            CreateFileA(name_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE) {
            // Held until the rename or the writer's end. Where the disk has
            // no locks the temporary looks alive to every sweep, which is the
            // safe side.
            OVERLAPPED place = LockPlace();
            LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &place);
            return;
        }
        error = GetLastError();
        Unregister(slot_);
        slot_ = -1;
    }
    FailWriting(path_, error);
}

TemporaryFile::TemporaryFile(const std::string& path, HANDLE existing)
    : path_(path), handle_(existing) {}

std::unique_ptr<TemporaryFile> TemporaryFile::SetAside(const std::string& path) {
    if (closing.load()) {
        throw HostError(EXIT_ABORTED, "the program is ending; nothing written");
    }
    HANDLE existing = INVALID_HANDLE_VALUE;
    const DWORD error = RetryWhileHeld(path, [&] {
        // Writing too, so that its lock is one that writers on other Wine
        // servers see.
        existing = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return existing != INVALID_HANDLE_VALUE;
    });
    if (error == ERROR_FILE_NOT_FOUND) {
        return nullptr;
    }
    if (error != 0) {
        FailWriting(path, error);
    }
    // Closed, and the file left where it is, should anything below fail.
    std::unique_ptr<TemporaryFile> aside(new TemporaryFile(path, existing));
    // Locked as this run's temporary. A writer that has just renamed it here
    // holds the lock until it closes it, a moment later; where the disk has
    // no locks it stays unlocked, which every sweep takes for alive.
    OVERLAPPED place = LockPlace();
    RetryWhileHeld(path, [&] {
        return LockFileEx(existing, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                          &place) != 0;
    });
    DWORD renameError = ERROR_FILE_EXISTS;
    for (int tries = 0; tries < NAME_TRIES && IsTaken(renameError); ++tries) {
        const std::string name = NameBeside(path);
        const int slot = Register(name);
        const std::wstring wideName = FullWidePath(name);
        renameError = RetryWhileHeld(path, [&] { return RenameHandle(existing, wideName, false); });
        if (renameError == 0) {
            aside->name_ = name;
            aside->slot_ = slot;
            return aside;
        }
        Unregister(slot);
    }
    FailWriting(path, renameError);
}

bool TemporaryFile::PutBack(bool replace) {
    const std::wstring destination = FullWidePath(path_);
    if (RetryWhileHeld(path_, [&] { return RenameHandle(handle_, destination, replace); }) != 0) {
        return false;
    }
    Unregister(slot_);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return true;
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::Discard() noexcept {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    if (!name_.empty()) {
        DeleteFileA(name_.c_str()); // gone when the handle closes
    }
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
    const DWORD error =
        RetryWhileHeld(path, [&] { return RenameHandle(handle_, destination, true); });
    if (error != 0) {
        FailWriting(path, error);
    }
    // The name is the output's now: nothing may remove it any more. The file
    // was flushed and its size checked before the rename, so a close that
    // fails loses nothing and is no failure of the output.
    Unregister(slot_);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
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
        const std::optional<Writer> writer = WriterOf(name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !writer ||
            writer->whole == OwnWriter()) {
            continue;
        }
        const std::uint64_t written = Ticks(found.ftLastWriteTime);
        const std::uint64_t age =
            writer->machine == Machine() ? ABANDONED_AFTER_100NS : FOREIGN_ABANDONED_AFTER_100NS;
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
