/*
 * Locates preset text files in the presets folder beside the running program and applies their
 * NAME=VALUE lines to a GlowSettings. ApplyPreset treats its argument either as a file or as a
 * preset name. ReadPresetFile reads at most one byte past the size limit. ApplyPresetText hands
 * each trimmed, non-comment line to AssignSetting on a copy, which replaces the caller's settings
 * only when every line succeeds. KnownPresets lists the folder's names for the unknown-preset
 * error.
 */
#include "host/presets.h"

#include "host/host_error.h"
#include "host/settings_fields.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace {

// A preset is a screenful of text; anything longer is not one, and a file
// that never ends (a device, say) must not be read to its end.
constexpr std::size_t MAX_PRESET_BYTES = 64 * 1024;

// Folds only ASCII capitals in the last four characters, so "Glow.TXT" matches; a string shorter
// than four characters never does.
bool EndsWithTxt(const std::string& text) {
    if (text.size() < 4) {
        return false;
    }
    std::string suffix = text.substr(text.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return suffix == ".txt";
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ProgramFolder() {
    std::string path(MAX_PATH, '\0');
    // GetModuleFileNameA returns the full buffer size when it cut the path short, so the buffer
    // doubles (260, 520, ...) until the path fits; a failing call returns 0, leaving an empty
    // path.
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // truncated: a deep folder
    }
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ReadPresetFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw HostError(EXIT_BAD_INPUT, "cannot read the preset file '" + path + "'");
    }
    // Asks for one byte past the limit: a 65536-byte file is accepted, while a longer one reads
    // 65537 bytes and is refused without reading further. Ending early sets eof and fail but not
    // bad, so a short file passes.
    std::string text(MAX_PRESET_BYTES + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        throw HostError(EXIT_BAD_INPUT, "cannot read the preset file '" + path + "'");
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > MAX_PRESET_BYTES) {
        throw HostError(EXIT_BAD_INPUT, "'" + path + "' is not a preset: it is longer than " +
                                            std::to_string(MAX_PRESET_BYTES / 1024) + " KiB");
    }
    return text;
}

std::string Trimmed(const std::string& line) {
    // Trimming carriage returns lets CRLF files read like LF ones; an all-blank line becomes
    // empty.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Applies every line, or none: a bad line leaves `settings` as it was.
void ApplyPresetText(GlowSettings& settings, std::string text, const std::string& path) {
    const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF"; // Notepad starts UTF-8 files with it
    if (text.rfind(BYTE_ORDER_MARK, 0) == 0) {
        text.erase(0, BYTE_ORDER_MARK.size());
    }
    GlowSettings changed = settings;
    std::size_t start = 0;
    // Numbers count blank and comment lines too, so they match an editor's. Running while start <=
    // size reaches the text after the last newline: "a\nb" (size 3) yields "a", then "b", and then
    // start 4 ends the loop.
    for (int number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // Tested after trimming, so an indented '#' line is a comment too.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        try {
            AssignSetting(changed, line);
        } catch (const HostError& error) {
            throw HostError(error.Code(),
                            path + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    settings = changed;
}

std::string KnownPresets() {
    const std::string folder = PresetFolder();
    if (folder.empty()) {
        return "there is no presets folder beside the program, in '" + ProgramFolder() + "'";
    }
    const std::vector<std::string> names = PresetNames();
    if (names.empty()) {
        return "'" + folder + "' holds none";
    }
    std::string list = "the presets are ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i > 0 ? ", " : "") + names[i];
    }
    return list;
}

} // namespace

std::string PresetFolder() {
    const std::string folder = ProgramFolder() + "\\presets";
    return IsFolder(folder) ? folder : std::string();
}

std::vector<std::string> PresetNames() {
    std::vector<std::string> names;
    const std::string folder = PresetFolder();
    if (folder.empty()) {
        return names;
    }
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        // "*.txt" also matches the short names of longer extensions ("a.txt~").
        const std::string file = found.cFileName;
        // Skips folders and names whose real extension is not .txt; the length test drops a file
        // named just ".txt", which would leave an empty name.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithTxt(file) &&
            file.size() > 4) {
            names.push_back(file.substr(0, file.size() - 4));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void ApplyPreset(GlowSettings& settings, const std::string& nameOrFile) {
    // Only a path or a .txt name is a file: a file in the current folder
    // that happens to be called like a preset must not hide it.
    const bool looksLikePath =
        EndsWithTxt(nameOrFile) || nameOrFile.find_first_of("\\/") != std::string::npos;
    if (looksLikePath) {
        ApplyPresetText(settings, ReadPresetFile(nameOrFile), nameOrFile);
        return;
    }
    const std::string folder = PresetFolder();
    // A name such as "soft" becomes <folder>\soft.txt; an empty name, no folder or no such file is
    // a usage error that lists the known presets.
    const std::string path = folder + "\\" + nameOrFile + ".txt";
    if (nameOrFile.empty() || folder.empty() || !IsFile(path)) {
        throw HostError(EXIT_USAGE, "unknown preset '" + nameOrFile + "': " + KnownPresets());
    }
    ApplyPresetText(settings, ReadPresetFile(path), path);
}
