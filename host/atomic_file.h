#pragma once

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

// Writes `bytes` to `path` through ReplaceWithCompleteFile.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
