#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Replaces `path` only with a complete file: `write` fills a temporary file
// beside it, which is then renamed over `path`. If `write` throws, or the
// rename fails, the temporary file is removed and `path` is left as it was.
void ReplaceWithCompleteFile(const std::string& path,
                             const std::function<void(const std::string&)>& write);

// The whole content of a file, or a HostError (EXIT_BAD_INPUT).
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// The first `limit` bytes of a file, or all of it if it is shorter: a file
// that should be small is read no further than one byte past its size.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit);

// Writes `bytes` to `path` through ReplaceWithCompleteFile.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
