#include "host/atomic_file.h"

#include "host/host_error.h"

#include "sdk/win32.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

void ReplaceWithCompleteFiles(const std::vector<FileWrite>& files) {
    std::vector<std::string> temporaries;
    const auto removeTemporaries = [&](std::size_t from) {
        for (std::size_t k = from; k < temporaries.size(); ++k) {
            DeleteFileA(temporaries[k].c_str());
        }
    };
    try {
        for (const FileWrite& file : files) {
            temporaries.push_back(file.path + ".partial-" + std::to_string(GetCurrentProcessId()));
            file.write(temporaries.back());
        }
    } catch (...) {
        removeTemporaries(0);
        throw;
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!MoveFileExA(temporaries[k].c_str(), files[k].path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            removeTemporaries(k);
            throw HostError(EXIT_BAD_INPUT, "cannot write '" + files[k].path + "'");
        }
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
