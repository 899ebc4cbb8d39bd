/*
 * Test helpers for the host, built on Win32 calls. ScratchFolder gives each test a uniquely named
 * folder under the temporary path and, on destruction, deletes the files it lists there before
 * removing the folder. RunGlowhostWhile starts glowhost.exe from the test program's own folder
 * with standard output and error redirected into files in a private ScratchFolder, waits for it,
 * then returns its exit code and both texts. PatternFrame, FilledBytes and WriteGreyPng build
 * input images, the PNG writer going straight through the Windows Imaging Component.
 */
#include "host_test_files.h"

#include "host/image_io.h"

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The name joins the process id with a per-process counter, so two folders in one run, or two test
// programs running at once, never collide: the third folder made by process 4120 is
// glowhost-test-4120-3. GetTempPathA returns a path ending in a backslash, so no separator is
// added.
ScratchFolder::ScratchFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    static int counter = 0;
    folder_ = std::string(base) + "glowhost-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++counter);
    CreateDirectoryA(folder_.c_str(), nullptr);
}

// Files go first because RemoveDirectoryA removes only an empty folder.
ScratchFolder::~ScratchFolder() {
    for (const std::string& name : Files()) {
        DeleteFileA(Path(name).c_str());
    }
    RemoveDirectoryA(folder_.c_str());
}

std::vector<std::string> ScratchFolder::Files() const {
    return FilesIn(folder_);
}

// Searches folder\* and keeps entries without the directory attribute, which drops . and .. too. A
// folder that does not exist or cannot be searched gives an empty list. Names come back without
// the folder, in the order the search returns them.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Cuts the running executable's full path after its last slash or backslash and appends name:
// dir\tests.exe with glowhost.exe gives dir\glowhost.exe.
std::string BesideTestProgram(const std::string& name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

// Any attributes at all count, so a directory also exists.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Binary mode keeps line ends as stored; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Binary mode writes the text byte for byte with no \n to \r\n change; an existing file is
// truncated.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

namespace {

// Quoting keeps an argument with spaces as one argument on the child's command line.
std::string Quoted(const std::string& argument) {
    std::string quoted;
    quoted += '"';
    quoted += argument;
    quoted += '"';
    return quoted;
}

// The handle is inheritable so that CreateProcessA, with inheritance on, can give it to the child
// as standard output or error. CREATE_ALWAYS starts each file empty.
HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ProcessResult RunGlowhost(const std::vector<std::string>& args) {
    return RunGlowhostWhile(args, [] {});
}

ProcessResult RunGlowhostWhile(const std::vector<std::string>& args,
                               const std::function<void()>& meanwhile) {
    // The folder outlives the child and the two reads below, then goes with both files when the
    // function returns.
    ScratchFolder streams;
    const std::string outPath = streams.Path("out.txt");
    const std::string errPath = streams.Path("err.txt");
    HANDLE out = InheritableFile(outPath);
    HANDLE err = InheritableFile(errPath);

    // No application name is passed to CreateProcessA, so it takes the program from the command
    // line's first item.
    std::string commandLine = Quoted(BesideTestProgram("glowhost.exe"));
    for (const std::string& arg : args) {
        commandLine += ' ';
        commandLine += Quoted(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line, hence the writable data(); TRUE lets the
    // child inherit out and err.
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // 9999 remains only if the process never starts, and in that case the function throws instead
    // of returning it.
    DWORD exitCode = 9999;
    if (started) {
        meanwhile();
        // A child still running after 20 seconds is ended with code 9998 and waited for, so a hung
        // run fails its test rather than stalling the suite.
        if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 9998);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The parent's handles are closed before the files are read back, whether or not the process
    // started.
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        throw std::runtime_error("cannot start glowhost.exe");
    }
    // Console text comes with Windows line ends; the tests compare plain ones.
    const auto plain = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    return ProcessResult{static_cast<int>(exitCode), plain(ReadText(outPath)),
                         plain(ReadText(errPath))};
}

// Each channel is an affine function of the pixel's row-major index, wrapped to 16 bits. For pixel
// 1 it gives 0x1234+977 = 0x1605, 0xA1B2+331 = 0xA2FD, 0x0F01+7919 = 0x2DF0 and 0xFE02−13 =
// 0xFDF5.
FrameImage PatternFrame(int width, int height) {
    FrameImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto seed = static_cast<unsigned>(y * width + x);
            image.pixels.push_back(BMM_Color_64{static_cast<std::uint16_t>(0x1234 + 977 * seed),
                                                static_cast<std::uint16_t>(0xA1B2 + 331 * seed),
                                                static_cast<std::uint16_t>(0x0F01 + 7919 * seed),
                                                static_cast<std::uint16_t>(0xFE02 - 13 * seed)});
        }
    }
    return image;
}

ByteImage FilledBytes(int width, int height, unsigned char value) {
    ByteImage image;
    image.width = width;
    image.height = height;
    // One byte a pixel, row-major, width × height of them.
    image.bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
    return image;
}

// Builds factory, file stream, PNG encoder and one 8bpp grey frame, then writes all rows in one
// call with a stride equal to width. image.bytes must therefore hold exactly width × height
// tightly packed bytes. Both frame and encoder are committed before release, so the file is
// complete.
void WriteGreyPng(const std::string& path, const ByteImage& image) {
    // Initialises COM for this thread; the CoUninitialize at the end pairs with it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&factory));
    IWICStream* stream = nullptr;
    factory->CreateStream(&stream);
    std::wstring wide(path.begin(), path.end());
    stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE);
    IWICBitmapEncoder* encoder = nullptr;
    factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    encoder->Initialize(stream, WICBitmapEncoderNoCache);
    IWICBitmapFrameEncode* frame = nullptr;
    encoder->CreateNewFrame(&frame, nullptr);
    frame->Initialize(nullptr);
    frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
    frame->SetPixelFormat(&format);
    // WritePixels takes a non-const buffer, so the bytes are copied.
    std::vector<unsigned char> bytes = image.bytes;
    frame->WritePixels(static_cast<UINT>(image.height), static_cast<UINT>(image.width),
                       static_cast<UINT>(bytes.size()), bytes.data());
    frame->Commit();
    encoder->Commit();
    frame->Release();
    encoder->Release();
    stream->Release();
    factory->Release();
    CoUninitialize();
}
