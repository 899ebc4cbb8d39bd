#pragma once

#include <stdexcept>
#include <string>

// Exit codes of glowhost.
enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_FAILED = 1,     // anything unforeseen
    EXIT_USAGE = 2,      // wrong command, option or value
    EXIT_BAD_INPUT = 3,  // unreadable or mismatched file, refused settings block, unwritable output
    EXIT_BAD_PLUGIN = 4, // plug-in that does not load or lacks an export
    EXIT_NO_DISPLAY = 5, // a dialog was asked for, but there is no display to show it on
    EXIT_CRASHED = 70,   // glowhost or the plug-in crashed; above every frame's code, so that a
                         // sequence that dies never reports less than its worst frame
    EXIT_HANGUP = 129,   // the console closed (SIGHUP through the launcher)
    EXIT_ABORTED = 130,  // the user interrupted the render (Ctrl+C, SIGINT)
    EXIT_TERMINATED = 143, // logoff or shutdown (SIGTERM through the launcher)
};

// An error that ends the command: its message is the one line glowhost
// prints, its code the exit code.
class HostError : public std::runtime_error {
  public:
    HostError(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ExitCode Code() const { return code_; }

  private:
    ExitCode code_;
};
