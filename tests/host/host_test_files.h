#pragma once

#include "host/images.h"

#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its files
// when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    // Names of the files in the folder.
    std::vector<std::string> Files() const;

  private:
    std::string folder_;
};

// Names of the files in `folder`, folders left out.
std::vector<std::string> FilesIn(const std::string& folder);

// A file beside the test program, such as glowhost.exe or FlareVane.flt.
std::string BesideTestProgram(const std::string& name);

bool FileExists(const std::string& path);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The outcome of running a program to its end.
struct ProcessResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs glowhost.exe from beside the test program with `args`.
ProcessResult RunGlowhost(const std::vector<std::string>& args);

// The same, calling `meanwhile` once the process has started (to work its
// windows, say) and then waiting for it to end.
ProcessResult RunGlowhostWhile(const std::vector<std::string>& args,
                               const std::function<void()>& meanwhile);

// A frame image with distinct values in every channel of every pixel.
FrameImage PatternFrame(int width, int height);
ByteImage FilledBytes(int width, int height, unsigned char value);
// Writes an 8-bit grey PNG.
void WriteGreyPng(const std::string& path, const ByteImage& image);
