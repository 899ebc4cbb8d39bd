// How outputs reach their paths: complete or not at all, one frame's files
// as one, and what dead writers leave behind.

#include "host/atomic_file.h"
#include "host/host_error.h"
#include "host/image_io.h"
#include "host_test_files.h"

#include "sdk/win32.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Temporaries(const ScratchFolder& folder) {
    std::vector<std::string> found;
    for (const std::string& name : folder.Files()) {
        if (name.find(".partial-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// Sets a file's last write `seconds` back, as a temporary left by a run
// killed that long ago has it.
void Age(const std::string& path, std::uint64_t seconds) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= seconds * 10'000'000;
    const FILETIME then{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
}

// Whether a file is there and not marked for deletion: Wine keeps a file
// removed while others have it open under its name until they close it.
bool Openable(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILE_STANDARD_INFO info{};
    const bool known = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    CloseHandle(file);
    return known && !info.DeletePending;
}

struct FullDiskCase {
    const char* name;
    std::uint64_t room; // bytes each file may hold
    // The files in place before, then the writes that fail.
    std::function<std::vector<FileWrite>(const ScratchFolder&)> writes;
    const char* fullFile; // the file the failure names
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {
  protected:
    ScratchFolder folder_;
};

// However a full disk meets the writes, the one line names the file that
// did not fit, every file in place stays as it was, and no temporary stays.
TEST_P(FullDisk, FailsNamingTheFileAndTouchesNothing) {
    const std::vector<std::string> names = {"frame.tif", "view.png", "mask.png", "look.bin"};
    for (const std::string& name : names) {
        WriteText(folder_.Path(name), "the good " + name);
    }
    const std::vector<FileWrite> writes = GetParam().writes(folder_);
    try {
        const SimulatedFullDisk disk(GetParam().room);
        ReplaceWithCompleteFiles(writes);
        ADD_FAILURE() << "no failure";
    } catch (const HostError& error) {
        EXPECT_EQ(error.Code(), EXIT_BAD_INPUT);
        EXPECT_EQ(std::string(error.what()),
                  "disk full writing '" + folder_.Path(GetParam().fullFile) + "'");
    }
    for (const std::string& name : names) {
        EXPECT_EQ(ReadText(folder_.Path(name)), "the good " + name);
    }
    EXPECT_EQ(Temporaries(folder_), std::vector<std::string>());
    EXPECT_EQ(folder_.Files().size(), names.size());
}

std::string NameOf(const testing::TestParamInfo<FullDiskCase>& info) {
    return info.param.name;
}

// Kept alive for the writes that refer to them.
const FrameImage bigFrame = PatternFrame(640, 360);
const FrameImage smallFrame = PatternFrame(8, 8);
const ByteImage mask = FilledBytes(64, 64, 7);
const std::vector<std::uint8_t> block(96, 1);

FileWrite BlockWrite(const std::string& path) {
    return FileWrite{path, [](FileSink& file) { file.Write(block.data(), block.size()); }};
}

INSTANTIATE_TEST_SUITE_P(
    OutputKinds, FullDisk,
    testing::Values(FullDiskCase{"tiffCutShort", 100'000,
                                 [](const ScratchFolder& folder) {
                                     return std::vector<FileWrite>{
                                         FrameImageWrite(folder.Path("frame.tif"), bigFrame)};
                                 },
                                 "frame.tif"},
                    FullDiskCase{"pngWithNoRoomAtAll", 0,
                                 [](const ScratchFolder& folder) {
                                     return std::vector<FileWrite>{
                                         FrameImageWrite(folder.Path("view.png"), bigFrame)};
                                 },
                                 "view.png"},
                    FullDiskCase{"maskPng", 10,
                                 [](const ScratchFolder& folder) {
                                     return std::vector<FileWrite>{
                                         ByteImageWrite(folder.Path("mask.png"), mask)};
                                 },
                                 "mask.png"},
                    FullDiskCase{"settingsBlock", 95,
                                 [](const ScratchFolder& folder) {
                                     return std::vector<FileWrite>{
                                         BlockWrite(folder.Path("look.bin"))};
                                 },
                                 "look.bin"},
                    // The first file of the set fits, the second does not: none is
                    // renamed, the first one's old file included.
                    FullDiskCase{"secondOfASet", 400,
                                 [](const ScratchFolder& folder) {
                                     return std::vector<FileWrite>{
                                         BlockWrite(folder.Path("look.bin")),
                                         FrameImageWrite(folder.Path("frame.tif"), smallFrame),
                                         ByteImageWrite(folder.Path("mask.png"), mask)};
                                 },
                                 "frame.tif"}),
    NameOf);

TEST(CompleteFiles, ARoomyDiskTakesTheWholeFile) {
    ScratchFolder folder;
    const SimulatedFullDisk disk(block.size());
    ReplaceWithCompleteFiles({BlockWrite(folder.Path("look.bin"))});
    EXPECT_EQ(ReadText(folder.Path("look.bin")), std::string(block.begin(), block.end()));
}

// The arguments that render frames 1-2 of the demo with --out, --before and
// --glow-only into `folder`.
std::vector<std::string> ShotArgs(const ScratchFolder& folder, const std::string& seed,
                                  bool skipExisting) {
    std::vector<std::string> args = {"render",      "--demo",
                                     "--size",      "40x24",
                                     "--seed",      seed,
                                     "--frames",    "1-2",
                                     "--jobs",      "1",
                                     "--out",       folder.Path("out.####.tif"),
                                     "--before",    folder.Path("before.####.tif"),
                                     "--glow-only", folder.Path("glow.####.tif")};
    if (skipExisting) {
        args.push_back("--skip-existing");
    }
    return args;
}

ProcessResult RenderShot(const ScratchFolder& folder, const std::string& seed, bool skipExisting) {
    return RunGlowhost(ShotArgs(folder, seed, skipExisting));
}

// Ends the glowhost processes this one has started at once, as SIGKILL
// would.
void KillOwnGlowhosts() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            _stricmp(entry.szExeFile, "glowhost.exe") == 0) {
            HANDLE process =
                OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
            EXPECT_NE(process, nullptr);
            if (process != nullptr) {
                TerminateProcess(process, 9);
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            }
        }
    }
    CloseHandle(snapshot);
}

// A frame whose renames fail part way (here the last file of the frame
// meets a folder in its place) fails and puts every old file back, --out
// last. A frame whose renames are stopped part way (a kill) has no --out, so
// --skip-existing renders it again rather than trust a mix of old and new
// files; what the kill left is removed by a later run.
TEST(FrameCommit, AFrameStoppedBetweenItsRenamesIsNotCountedAsDone) {
    ScratchFolder shot;
    ASSERT_EQ(RenderShot(shot, "1", false).exitCode, 0);
    const std::string out = shot.Path("out.0001.tif");
    const std::string before = shot.Path("before.0001.tif");
    const std::string glow = shot.Path("glow.0001.tif");
    const std::string oldOut = ReadText(out);
    const std::string oldBefore = ReadText(before);
    const std::string oldGlow = ReadText(glow);
    ASSERT_TRUE(DeleteFileA(glow.c_str()));
    ASSERT_TRUE(CreateDirectoryA(glow.c_str(), nullptr));

    ProcessResult result = RenderShot(shot, "2", false);
    EXPECT_EQ(result.exitCode, 3) << result.out;
    EXPECT_NE(result.out.find("frame 1: failed (exit 3)"), std::string::npos) << result.out;
    EXPECT_TRUE(ReadText(out) == oldOut) << "the old --out was lost";
    EXPECT_TRUE(ReadText(before) == oldBefore) << "the old --out came back beside a new --before";
    EXPECT_EQ(Temporaries(shot), std::vector<std::string>());

    // Stopped while it waits to set the old --glow-only aside, which someone
    // holds open.
    ASSERT_TRUE(RemoveDirectoryA(glow.c_str()));
    WriteText(glow, oldGlow);
    HANDLE held = CreateFileA(glow.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunGlowhostWhile(ShotArgs(shot, "2", false), [&] {
        for (int waited = 0; FileExists(out) && waited < 20000; waited += 2) {
            Sleep(2);
        }
        KillOwnGlowhosts();
    });
    CloseHandle(held);
    EXPECT_FALSE(FileExists(out));
    EXPECT_NE(Temporaries(shot), std::vector<std::string>()) << "a kill that left no debris";

    // The next run comes an hour later, when what the kill left is debris.
    for (const std::string& name : Temporaries(shot)) {
        Age(shot.Path(name), 3600);
    }
    result = RenderShot(shot, "2", true);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("frame 1: done"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("frame 2: skipped"), std::string::npos) << result.out;

    // Now frame 1 is all seed 2: its files are those of a clean run.
    ScratchFolder clean;
    ASSERT_EQ(RenderShot(clean, "2", false).exitCode, 0);
    for (const char* name : {"out.0001.tif", "before.0001.tif", "glow.0001.tif"}) {
        EXPECT_EQ(ReadText(shot.Path(name)), ReadText(clean.Path(name))) << name;
    }
    EXPECT_EQ(Temporaries(shot), std::vector<std::string>());
}

std::string ThisMachine() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    return name;
}

// Temporaries whose writer has gone are removed by the next run into their
// folder, named by this version or an earlier one; one whose writer is still
// writing stays, however old it looks, and so do a young one, a file that
// only looks like one, and another machine's that is minutes old (its writer's lock may not reach
// this machine). Within one Wine server a removed file stays until its writer closes it anyway;
// writers on other servers are the shell test glowhost_debris_locks.
TEST(Debris, TheNextRunRemovesTemporariesOfGoneWritersOnly) {
    ScratchFolder folder;
    constexpr std::uint64_t MINUTE = 60;
    constexpr std::uint64_t HOUR = 3600;
    const struct {
        std::string name;
        std::uint64_t age;
        bool removed;
    } left[] = {
        {"shot.0001.tif.partial-FARMNODE7-4242-0", HOUR, true},
        {"shot.0002.tif.partial-" + ThisMachine() + "-4242-1", MINUTE, true},
        {"shot.0003.tif.partial-FARMNODE7-4242-2", MINUTE, false},
        {"shot.0004.tif.partial-" + ThisMachine() + "-4242-3", 0, false},
        {"shot.0005.tif.partial-FARMNODE7-4242-0123456789abcdef-4", HOUR, true},
        {"shot.0006.tif.partial-" + ThisMachine() + "-4242-00000000deadbeef-5", MINUTE, true},
        // Other machines whose names begin with this one's.
        {"shot.0007.tif.partial-" + ThisMachine() + "-12-4242-6", MINUTE, false},
        {"shot.0008.tif.partial-" + ThisMachine() + "-12-4242-00000000deadbeef-7", MINUTE, false},
        {"notes.partial-draft.txt", HOUR, false},
        {"notes.partial-draft-2.txt", HOUR, false},
    };
    std::string live;
    ReplaceWithCompleteFile(folder.Path("live.bin"), [&](FileSink& file) {
        file.Write("live", 4);
        const std::vector<std::string> writing = Temporaries(folder);
        ASSERT_EQ(writing.size(), 1u);
        live = writing.front();
        Age(folder.Path(live), HOUR);
        for (const auto& temporary : left) {
            WriteText(folder.Path(temporary.name), "left by a killed run");
            Age(folder.Path(temporary.name), temporary.age);
        }

        const ProcessResult result = RunGlowhost(
            {"render", "--demo", "--size", "32x18", "--quiet", "--out", folder.Path("next.png")});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        for (const auto& temporary : left) {
            EXPECT_EQ(Openable(folder.Path(temporary.name)), !temporary.removed) << temporary.name;
        }
        EXPECT_TRUE(Openable(folder.Path(live))) << "a live writer's temporary was removed";
    });
    EXPECT_EQ(ReadText(folder.Path("live.bin")), "live");
    EXPECT_FALSE(FileExists(folder.Path(live)));
}

// What this process's next temporary is named after ".partial-": its writer
// part and its count, from the one a write beside `folder`'s probe has.
struct NextTemporary {
    std::string writer;
    unsigned long count;
};

NextTemporary NextTemporaryName(const ScratchFolder& folder) {
    std::string name;
    ReplaceWithCompleteFile(folder.Path("probe.bin"), [&](FileSink& file) {
        file.Write("probe", 5);
        name = Temporaries(folder).at(0);
    });
    const std::size_t start = name.find(".partial-") + std::strlen(".partial-");
    const std::size_t last = name.rfind('-');
    return {name.substr(start, last - start), std::stoul(name.substr(last + 1)) + 1};
}

struct SameIdCase {
    const char* name;
    // The writer part of the debris, from this process's machine and id and
    // this run's own writer part.
    std::function<std::string(const std::string& machineAndId, const std::string& own)> writer;
    bool removed;
};

void PrintTo(const SameIdCase& sameIdCase, std::ostream* stream) {
    *stream << sameIdCase.name;
}

class SameId : public testing::TestWithParam<SameIdCase> {};

std::string SameIdName(const testing::TestParamInfo<SameIdCase>& info) {
    return info.param.name;
}

// Wine gives a process id out again from run to run, so debris may carry
// this very process's machine and id, and the very names it takes next: a
// write removes what earlier runs left, and succeeds beside what it cannot.
TEST_P(SameId, IsNoObstacleToAWrite) {
    ScratchFolder probe;
    const NextTemporary next = NextTemporaryName(probe);
    const std::string machineAndId = ThisMachine() + "-" + std::to_string(GetCurrentProcessId());
    const std::string writer = GetParam().writer(machineAndId, next.writer);

    ScratchFolder folder;
    std::vector<std::string> left;
    for (unsigned long count = next.count; count < next.count + 8; ++count) {
        left.push_back("shot.0001.tif.partial-" + writer + "-" + std::to_string(count));
        WriteText(folder.Path(left.back()), "left by a killed run");
        Age(folder.Path(left.back()), 3600);
    }
    try {
        WriteWholeFile(folder.Path("shot.0001.tif"), {'n', 'e', 'w'});
    } catch (const HostError& error) {
        ADD_FAILURE() << error.what();
    }
    EXPECT_EQ(ReadText(folder.Path("shot.0001.tif")), "new");
    for (const std::string& name : left) {
        EXPECT_EQ(FileExists(folder.Path(name)), !GetParam().removed) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Debris, SameId,
    testing::Values(
        // Named by earlier versions, which had no run part.
        SameIdCase{"earlierVersion",
                   [](const std::string& machineAndId, const std::string&) { return machineAndId; },
                   true},
        SameIdCase{"earlierRun",
                   [](const std::string& machineAndId, const std::string&) {
                       return machineAndId + "-0123456789abcdef";
                   },
                   true},
        // Not a sweep's to remove, but no obstacle either.
        SameIdCase{"thisRun", [](const std::string&, const std::string& own) { return own; },
                   false}),
    SameIdName);

// Calls RemoveUnfinishedFilesForExit on a thread of its own, as a console
// control handler is called; whether it returned within `milliseconds`.
bool RemovesUnfinishedWithin(DWORD milliseconds) {
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            RemoveUnfinishedFilesForExit();
            return 0;
        },
        nullptr, 0, nullptr);
    const bool returned = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return returned;
}

// A process ending at once while one set of files is being written and
// another is waiting to rename over a file that someone holds open: the
// cleanup returns, a second time too (a crash while ending after Ctrl+C),
// and when the process has ended neither set left a temporary or replaced
// a file.
TEST(ExitCleanupDeathTest, RemovesTheTemporariesOfSetsInFlightAndReturns) {
    // The child process that runs the statement runs this test from its
    // start: it finds the parent's folder in the environment it inherits.
    ScratchFolder own;
    const char* const SHARED = "GLOWHOST_TEST_EXIT_FOLDER";
    char shared[MAX_PATH] = {};
    if (GetEnvironmentVariableA(SHARED, shared, MAX_PATH) == 0) {
        SetEnvironmentVariableA(SHARED, own.Path("").c_str());
        WriteText(own.Path("held.tif"), "the good frame");
    }
    const bool parent = shared[0] == '\0';
    const auto path = [&](const std::string& name) {
        return parent ? own.Path(name) : std::string(shared) + name;
    };
    EXPECT_EXIT(
        {
            std::atomic<int> written{0};
            const auto writeThen = [&](const std::string& name, bool stay) {
                std::thread([&path, &written, name, stay] {
                    try {
                        ReplaceWithCompleteFile(path(name), [&](FileSink& file) {
                            file.Write("new", 3);
                            ++written;
                            while (stay) {
                                Sleep(1000);
                            }
                        });
                    } catch (...) {
                    }
                }).detach();
            };
            // Open without sharing deletion: nothing can replace it.
            HANDLE held = CreateFileA(path("held.tif").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            writeThen("writing.tif", true);
            writeThen("held.tif", false);
            while (written.load() < 2) {
                Sleep(1);
            }
            Sleep(100); // the second set is waiting to rename now
            const bool first = RemovesUnfinishedWithin(10000);
            const bool second = RemovesUnfinishedWithin(10000);
            std::fprintf(stderr, "first %s, second %s\n", first ? "returned" : "hung",
                         second ? "returned" : "hung");
            CloseHandle(held);
            std::_Exit(first && second ? 0 : 1);
        },
        testing::ExitedWithCode(0), "first returned, second returned");
    SetEnvironmentVariableA(SHARED, nullptr);
    EXPECT_EQ(ReadText(own.Path("held.tif")), "the good frame");
    EXPECT_FALSE(FileExists(own.Path("writing.tif")));
    EXPECT_EQ(own.Files(), std::vector<std::string>{"held.tif"});
}

} // namespace
