#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One file to write: `write` fills the temporary file whose path it gets.
struct FileWrite {
    std::string path;
    std::function<void(const std::string&)> write;
};

// Replaces the files only with complete ones, and all of them or none: each
// is written to a temporary file beside it first, and only when every one is
// complete are they renamed over their paths. If a write throws, every
// temporary file is removed and every path is left as it was.
void ReplaceWithCompleteFiles(const std::vector<FileWrite>& files);

// For a process about to end at once: waits until no set of files is being
// renamed into place, removes every temporary file still being written, and
// lets no other file be replaced after it.
void RemoveUnfinishedFilesForExit();

// The same for one file.
void ReplaceWithCompleteFile(const std::string& path,
                             const std::function<void(const std::string&)>& write);

// The whole content of a file, or a HostError (EXIT_BAD_INPUT).
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// The first `limit` bytes of a file, or all of it if it is shorter: a file
// that should be small is read no further than one byte past its size.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit);

// Writes `bytes` to `path` through ReplaceWithCompleteFile.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
