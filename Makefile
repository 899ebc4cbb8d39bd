# FlareVane Glow: one entry point for setting up, building, testing and
# benchmarking. Every target installs what it needs first.

NATIVE_BUILD  := build/native
WINDOWS_BUILD := build/windows
BENCH_BUILD   := build/bench
JOBS          ?= $(shell nproc)

# Debian packages the builds need.
PACKAGES := cmake make g++ libgtest-dev googletest libbenchmark-dev \
            g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
            wine wine64 xvfb xauth

.PHONY: all deps native windows test test-native test-windows bench demo format clean

all: native windows

deps:
	@./cmake/install-packages $(PACKAGES)

$(NATIVE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(NATIVE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFLAREVANE_SANITIZE=ON

$(WINDOWS_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

$(BENCH_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release \
	      -DFLAREVANE_TESTS=OFF -DFLAREVANE_BENCH=ON

native: deps $(NATIVE_BUILD)/CMakeCache.txt
	cmake --build $(NATIVE_BUILD) -j $(JOBS)

windows: deps $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-native: native
	ctest --test-dir $(NATIVE_BUILD) --output-on-failure

# Windows tests run on a virtual X display, since the dialogs are real windows.
WINDOWS_CTEST := xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(WINDOWS_BUILD) --output-on-failure

test-windows: windows
	$(WINDOWS_CTEST)

# Both suites run even when the first fails; either failing fails the target.
test: native windows
	@status=0; \
	echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer) =="; \
	ctest --test-dir $(NATIVE_BUILD) --output-on-failure || status=1; \
	echo "== Windows tests (under Wine) =="; \
	$(WINDOWS_CTEST) || status=1; \
	exit $$status

# Programs land in the build's bin/ (see CMAKE_RUNTIME_OUTPUT_DIRECTORY).
bench: deps $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target glow_bench
	$(BENCH_BUILD)/bin/glow_bench

# The main job: the stand-in host loads FlareVane.flt under Wine and glows the
# built-in demo scene.
demo: windows
	@mkdir -p out
	@cd $(WINDOWS_BUILD)/bin && ../../../cmake/wine-run glowhost.exe render --demo \
	    --out "$(CURDIR)/out/demo.png" --before "$(CURDIR)/out/demo-before.png" >/dev/null
	@echo "out/demo.png"
	@echo "out/demo-before.png"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build out
