#include "host/sequence.h"

#include "core/available_cpus.h"
#include "host/frame_pattern.h"
#include "host/frame_render.h"
#include "host/glow_report.h"
#include "host/host_error.h"
#include "host/progress_window.h"
#include "host/render_queue.h"
#include "host/render_settings.h"
#include "host/thread_budget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The files of one frame, its patterns expanded.
struct FramePaths {
    FrameOutputPaths outputs;
    std::string frame;
    std::string life;
    std::string mtl;
};

FramePaths PathsOf(const RenderCommand& command, int frame) {
    const auto expand = [frame](const std::string& path) {
        return ExpandFramePattern(path, frame);
    };
    const auto expandOptional = [&](const std::optional<std::string>& path) {
        return path ? std::optional<std::string>(expand(*path)) : std::nullopt;
    };
    FramePaths paths{FrameOutputPaths{expand(command.out), expandOptional(command.before),
                                      expandOptional(command.glowOnly),
                                      expandOptional(command.writeInputs)},
                     {},
                     {},
                     {}};
    if (!command.demo) {
        paths.frame = expand(command.frame);
        paths.life = expand(command.life);
        paths.mtl = expand(command.mtl);
    }
    return paths;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether an earlier run finished the frame. Its outputs are committed as a
// set with --out renamed last, after its old file was set aside and the others
// renamed (ReplaceWithCompleteFiles): a frame whose --out exists had all its
// outputs committed with it, wherever an earlier run was stopped. The others
// are looked for as well, so that one removed by hand is made again.
// Temporaries (`.partial-*`) never count.
bool Finished(const FrameOutputPaths& paths) {
    const auto missing = [](const std::optional<std::string>& path) {
        return path && !Exists(*path);
    };
    if (!Exists(paths.out) || missing(paths.before) || missing(paths.glowOnly)) {
        return false;
    }
    if (paths.writeInputs) {
        for (const char* suffix : {".frame.tif", ".life.png", ".mtl.png"}) {
            if (!Exists(*paths.writeInputs + suffix)) {
                return false;
            }
        }
    }
    return true;
}

// The code and one-line reason of a failed frame.
struct Failure {
    int code;
    std::string reason;
};

template <typename Work> std::optional<Failure> Attempt(Work&& work) {
    try {
        work();
        return std::nullopt;
    } catch (const HostError& error) {
        return Failure{error.Code(), error.what()};
    } catch (const std::bad_alloc&) {
        return Failure{EXIT_BAD_INPUT, "not enough memory"};
    } catch (const std::exception& error) {
        return Failure{EXIT_FAILED, error.what()};
    }
}

// Prints each frame's line as it ends, and tallies them for the summary.
class SequenceReport {
  public:
    SequenceReport(std::size_t frames, bool stopOnError, int effectChannel)
        : frames_(frames), stopOnError_(stopOnError), effectChannel_(effectChannel) {}

    // The particles of a rendered frame, for the line about what glowed.
    void Counted(int frame, const ParticleCount& count) {
        const std::lock_guard lock(mutex_);
        ++counted_;
        particles_.Add(count);
        if (count.Total() != 0 && count.On(effectChannel_) == 0) {
            unglowed_.push_back(frame);
            unglowedParticles_.Add(count);
        }
    }

    // On stderr: what glowed over all frames, and which frames had
    // particles but none on the chosen channel.
    void PrintGlowSummary() {
        const std::lock_guard lock(mutex_);
        if (counted_ == 0) {
            return; // no frame was rendered: nothing to tell
        }
        std::fprintf(stderr, "glowhost: %s\n", GlowSummary(particles_, effectChannel_).c_str());
        if (unglowed_.empty()) {
            return;
        }
        std::sort(unglowed_.begin(), unglowed_.end());
        std::string frames;
        for (std::size_t k = 0; k < unglowed_.size() && k < 10; ++k) {
            frames += (k == 0 ? "" : ", ") + std::to_string(unglowed_[k]);
        }
        if (unglowed_.size() > 10) {
            frames += ", ...";
        }
        std::fprintf(stderr, "glowhost: in %zu frame%s (%s): %s\n", unglowed_.size(),
                     unglowed_.size() == 1 ? "" : "s", frames.c_str(),
                     NothingGlowedWarning(unglowedParticles_, effectChannel_).c_str());
    }

    void Done(int frame, double seconds, const std::string& out) {
        Line(frame, "done in " + Seconds(seconds) + ", " + out, done_);
    }
    void Skipped(int frame, const std::string& out) {
        Line(frame, "skipped, " + out + " exists", skipped_);
    }
    void Failed(int frame, double seconds, const Failure& failure) {
        const std::lock_guard lock(mutex_);
        worst_ = std::max(worst_, failure.code);
        stop_ = stop_ || stopOnError_;
        Print(frame, "failed (exit " + std::to_string(failure.code) + ") in " + Seconds(seconds) +
                         ": " + failure.reason);
        ++failed_;
    }
    void Abandoned(int frame, double seconds) {
        Line(frame, "abandoned after " + Seconds(seconds) + ", nothing written", abandoned_);
    }
    // A frame whose line could not even be printed (out of memory): counted
    // as failed with no line.
    void Lost() noexcept {
        const std::lock_guard lock(mutex_);
        worst_ = std::max(worst_, static_cast<int>(EXIT_BAD_INPUT));
        stop_ = stop_ || stopOnError_;
        ++failed_;
    }

    // Whether no more frames should start.
    bool Stopping() {
        const std::lock_guard lock(mutex_);
        return stop_ || InterruptGuard::Interrupted();
    }

    // Prints the summary; the run's exit code.
    int Finish(double seconds) {
        const std::lock_guard lock(mutex_);
        const bool interrupted = InterruptGuard::Interrupted();
        const std::size_t notStarted = frames_ - done_ - skipped_ - failed_ - abandoned_;
        std::printf("%zu frames in %s: %zu done, %zu skipped, %zu failed", frames_,
                    Seconds(seconds).c_str(), done_, skipped_, failed_);
        if (abandoned_ + notStarted > 0) {
            std::printf(", %zu not rendered (%s)", abandoned_ + notStarted,
                        interrupted ? "interrupted" : "stopped at the first failure");
        }
        std::printf("\n");
        std::fflush(stdout);
        return interrupted ? static_cast<int>(EXIT_ABORTED) : worst_;
    }

  private:
    static std::string Seconds(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", seconds);
        return text;
    }
    void Line(int frame, const std::string& what, std::size_t& count) {
        const std::lock_guard lock(mutex_);
        Print(frame, what);
        ++count;
    }
    static void Print(int frame, const std::string& what) {
        std::printf("frame %d: %s\n", frame, what.c_str());
        std::fflush(stdout);
    }

    std::mutex mutex_;
    std::size_t frames_;
    bool stopOnError_;
    int effectChannel_;
    std::size_t counted_ = 0;
    ParticleCount particles_;
    ParticleCount unglowedParticles_;
    std::vector<int> unglowed_;
    bool stop_ = false;
    int worst_ = EXIT_OK;
    std::size_t done_ = 0;
    std::size_t skipped_ = 0;
    std::size_t failed_ = 0;
    std::size_t abandoned_ = 0;
};

// A frame whose inputs are read, waiting for a renderer.
struct ReadyFrame {
    int frame;
    FramePaths paths;
    RenderedScene scene;
    double readSeconds;
};

class Sequence {
  public:
    Sequence(const RenderCommand& command, std::vector<FilterPtr> filters, int effectChannel,
             int renderThreads, RendererStarter starter)
        : command_(command), filters_(std::move(filters)),
          report_(command.frames.size(), command.stopOnError, effectChannel),
          ready_(filters_.size()), renderThreads_(renderThreads), starter_(starter) {}

    int Run() {
        const Clock::time_point start = Clock::now();
        {
            std::vector<std::jthread> renderers;
            StartRenderers(renderers);
            ReadFrames();
        } // the renderers finish the frames read and end
        if (!command_.quiet) {
            report_.PrintGlowSummary();
        }
        return report_.Finish(SecondsSince(start));
    }

  private:
    // A renderer per filter, before any frame is read. When one cannot
    // start, the queue closes, so that those started end (each waits on the
    // queue until then), and the run ends with that error.
    void StartRenderers(std::vector<std::jthread>& renderers) {
        try {
            renderers.reserve(filters_.size());
            for (FilterPtr& filter : filters_) {
                std::function<void()> work = [this, &filter] { RenderFrames(*filter); };
                renderers.push_back(starter_ != nullptr ? starter_(std::move(work))
                                                        : std::jthread(std::move(work)));
            }
        } catch (const std::system_error& error) {
            ready_.Close();
            throw HostError(EXIT_FAILED, std::string("cannot start a thread to render frames (") +
                                             error.what() + "); no frame rendered");
        } catch (...) {
            ready_.Close();
            throw;
        }
    }

    // Reads the frames in order, ahead of the renderers: while they render,
    // the next frames' files are decoded.
    void ReadFrames() {
        // However reading ends, the renderers must learn that no more come.
        struct CloseWhenDone {
            RenderQueue<ReadyFrame>& queue;
            ~CloseWhenDone() { queue.Close(); }
        } closeWhenDone{ready_};
        for (const int frame : command_.frames) {
            if (report_.Stopping()) {
                break;
            }
            const Clock::time_point start = Clock::now();
            FramePaths paths = PathsOf(command_, frame);
            if (command_.skipExisting && Finished(paths.outputs)) {
                report_.Skipped(frame, paths.outputs.out);
                continue;
            }
            RenderedScene scene;
            const auto failure = Attempt([&] {
                scene = command_.demo
                            ? DrawDemoScene(command_.width, command_.height, command_.seed, frame)
                            : ReadScene(paths.frame, paths.life, paths.mtl);
            });
            if (failure) {
                report_.Failed(frame, SecondsSince(start), *failure);
                continue;
            }
            ready_.Push(ReadyFrame{frame, std::move(paths), std::move(scene), SecondsSince(start)});
        }
    }

    // One renderer: its own filter, its own progress window on its own
    // thread, one frame at a time.
    void RenderFrames(ImageFilter& filter) {
        while (std::optional<ReadyFrame> ready = ready_.Pop()) {
            if (report_.Stopping()) {
                continue; // left unrendered; counted in the summary
            }
            try {
                RenderFrame(filter, *ready);
            } catch (...) {
                report_.Lost(); // nothing may leave the thread
            }
        }
    }

    void RenderFrame(ImageFilter& filter, ReadyFrame& ready) {
        const Clock::time_point start = Clock::now();
        ProgressWindow window(false);
        std::optional<FrameImage> glowed;
        const auto failure = Attempt([&] {
            glowed = GlowScene(filter, ready.scene, window, renderThreads_);
            if (glowed) {
                FrameWrite(ready.paths.outputs, std::move(*glowed), ready.scene).Commit();
                report_.Counted(ready.frame,
                                CountParticles(ready.scene.life, ready.scene.materialEffects));
            }
        });
        // A frame's time is its own work: reading, rendering and writing.
        const double seconds = ready.readSeconds + SecondsSince(start);
        if (failure) {
            report_.Failed(ready.frame, seconds, *failure);
        } else if (!glowed) {
            report_.Abandoned(ready.frame, seconds);
        } else {
            report_.Done(ready.frame, seconds, ready.paths.outputs.out);
        }
    }

    const RenderCommand& command_;
    std::vector<FilterPtr> filters_;
    SequenceReport report_;
    RenderQueue<ReadyFrame> ready_;
    int renderThreads_; // of each filter
    RendererStarter starter_;
};

} // namespace

int RunSequence(const RenderCommand& command, const PluginLibrary& library,
                RendererStarter starter) {
    const int cpus = glow::AvailableCpuCount();
    const int jobs = command.jobs > 0 ? command.jobs : DefaultJobs(cpus, command.threads);
    std::vector<FilterPtr> filters;
    filters.push_back(CreateFilter(library));
    const GlowSettings settings =
        ApplySettingsOptions(*filters.front(), command.settings, command.preset);
    if (!command.quiet) {
        WarnAboutSettings(settings);
    }
    while (filters.size() < static_cast<std::size_t>(jobs)) {
        filters.push_back(CreateFilter(library));
        LoadSettings(*filters.back(), settings, "the settings");
    }
    const InterruptGuard guard;
    return Sequence(command, std::move(filters), settings.effectChannel,
                    RenderThreadsPerFilter(cpus, jobs, command.threads), starter)
        .Run();
}
