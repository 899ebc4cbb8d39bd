# FlareVane Glow: one entry point for setting up, building, testing and
# benchmarking. Every target installs what it needs first.

NATIVE_BUILD  := build/native
WINDOWS_BUILD := build/windows
BENCH_BUILD   := build/bench
BENCH_FRAMES  ?= 24
FUZZ_BUILD    := build/fuzz
TSAN_BUILD    := build/tsan
COVERAGE_BUILD := build/fuzz-coverage
FUZZ_CORPUS   := tests/fuzz/corpus
# The image readers' fuzz target and its corpus: ImageMagick's TIFFs, and
# what `make fuzz` has found since.
READER_FUZZ   := $(FUZZ_BUILD)/bin/image_reader_fuzz
READER_CORPUS := tests/fuzz/tiff-corpus
# How long `make fuzz` runs the fuzz target, in seconds.
FUZZ_SECONDS  ?= 300
JOBS          ?= $(shell nproc)

# Debian packages the builds need.
PACKAGES := cmake make g++ libgtest-dev googletest libbenchmark-dev \
            g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
            wine wine64 xvfb xauth clang libclang-rt-14-dev llvm \
            slurmctld slurmd slurm-client munge strace

.PHONY: all deps native windows fuzz-build tsan test test-native test-windows test-fuzz \
        test-threads bench bench-sequence fuzz fuzz-coverage demo demo-shot gallery docs install-glowhost format clean

all: native windows

deps:
	@./cmake/install-packages $(PACKAGES)

$(NATIVE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(NATIVE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFLAREVANE_SANITIZE=ON

$(WINDOWS_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DFLAREVANE_TESTS=OFF -DFLAREVANE_FUZZ=ON

$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread

$(BENCH_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release \
	      -DFLAREVANE_TESTS=OFF -DFLAREVANE_BENCH=ON

native: deps $(NATIVE_BUILD)/CMakeCache.txt
	cmake --build $(NATIVE_BUILD) -j $(JOBS)

windows: deps $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Configured again first: a build folder from before a fuzz target was added
# would not know its name.
fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake -S . -B $(FUZZ_BUILD) --log-level=WARNING
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target glow_fuzz image_reader_fuzz

# Every input of each corpus once, then new inputs for a short while: a
# finding fails the target and leaves its input in the build folder.
test-fuzz: fuzz-build
	$(FUZZ_BUILD)/bin/glow_fuzz -runs=0 $(FUZZ_CORPUS)
	mkdir -p $(FUZZ_BUILD)/new-inputs $(FUZZ_BUILD)/findings
	$(FUZZ_BUILD)/bin/glow_fuzz -max_total_time=20 -artifact_prefix=$(FUZZ_BUILD)/findings/ \
	    $(FUZZ_BUILD)/new-inputs $(FUZZ_CORPUS)
	$(READER_FUZZ) -runs=0 $(READER_CORPUS)
	mkdir -p $(FUZZ_BUILD)/reader-new-inputs $(FUZZ_BUILD)/reader-findings
	$(READER_FUZZ) -max_total_time=20 -artifact_prefix=$(FUZZ_BUILD)/reader-findings/ \
	    $(FUZZ_BUILD)/reader-new-inputs $(READER_CORPUS)

# Each fuzz target for FUZZ_SECONDS; what it finds new is merged into its
# corpus in the tree, and a finding is kept in build/fuzz/findings/ or
# build/fuzz/reader-findings/.
fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/new-inputs $(FUZZ_BUILD)/findings
	$(FUZZ_BUILD)/bin/glow_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/new-inputs $(FUZZ_CORPUS)
	$(FUZZ_BUILD)/bin/glow_fuzz -merge=1 $(FUZZ_CORPUS) $(FUZZ_BUILD)/new-inputs
	mkdir -p $(FUZZ_BUILD)/reader-new-inputs $(FUZZ_BUILD)/reader-findings
	$(READER_FUZZ) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/reader-findings/ $(FUZZ_BUILD)/reader-new-inputs \
	    $(READER_CORPUS)
	$(READER_FUZZ) -merge=1 $(READER_CORPUS) $(FUZZ_BUILD)/reader-new-inputs

tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target glow_core_tests

# The render's threads under ThreadSanitizer: the tests that render on
# several threads, or several renders at once.
test-threads: tsan
	$(TSAN_BUILD)/bin/glow_core_tests --gtest_brief=1 \
	    --gtest_filter='FastRender*:*FastRenderPinned*:RowWorkers*'

# How much of core/ and of the image readers the fuzz corpora reach: the fuzz
# targets built with clang's source-based coverage, run once over their corpus.
fuzz-coverage: deps
	cmake -S . -B $(COVERAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DFLAREVANE_TESTS=OFF -DFLAREVANE_FUZZ=ON \
	      "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
	      -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
	cmake --build $(COVERAGE_BUILD) -j $(JOBS) --target glow_fuzz image_reader_fuzz
	LLVM_PROFILE_FILE=$(COVERAGE_BUILD)/corpus.profraw $(COVERAGE_BUILD)/bin/glow_fuzz -runs=0 $(FUZZ_CORPUS)
	llvm-profdata merge -sparse $(COVERAGE_BUILD)/corpus.profraw -o $(COVERAGE_BUILD)/corpus.profdata
	llvm-cov report $(COVERAGE_BUILD)/bin/glow_fuzz -instr-profile=$(COVERAGE_BUILD)/corpus.profdata core/
	LLVM_PROFILE_FILE=$(COVERAGE_BUILD)/readers.profraw $(COVERAGE_BUILD)/bin/image_reader_fuzz -runs=0 $(READER_CORPUS)
	llvm-profdata merge -sparse $(COVERAGE_BUILD)/readers.profraw -o $(COVERAGE_BUILD)/readers.profdata
	llvm-cov report $(COVERAGE_BUILD)/bin/image_reader_fuzz -instr-profile=$(COVERAGE_BUILD)/readers.profdata \
	    host/image_rows.cpp host/image_source.cpp host/sample_layout.cpp host/tiff_codecs.cpp \
	    host/tiff_directory.cpp host/tiff_strips.cpp host/unpacked_bounds.cpp

test-native: native
	ctest --test-dir $(NATIVE_BUILD) --output-on-failure

# Windows tests run on a virtual X display, since the dialogs are real windows.
WINDOWS_CTEST := xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(WINDOWS_BUILD) --output-on-failure

test-windows: windows
	$(WINDOWS_CTEST)

# Every suite runs even when one fails; any failing fails the target.
test: native windows fuzz-build tsan
	@status=0; \
	echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer) =="; \
	ctest --test-dir $(NATIVE_BUILD) --output-on-failure || status=1; \
	echo "== render threads (ThreadSanitizer) =="; \
	$(MAKE) --no-print-directory test-threads || status=1; \
	echo "== Windows tests (under Wine) =="; \
	$(WINDOWS_CTEST) || status=1; \
	echo "== fuzz targets: each corpus, then 20 s of new inputs =="; \
	$(MAKE) --no-print-directory test-fuzz || status=1; \
	exit $$status

# Programs land in the build's bin/ (see CMAKE_RUNTIME_OUTPUT_DIRECTORY).
bench: deps $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target glow_bench
	$(BENCH_BUILD)/bin/glow_bench

# Frames per second of a 1920 x 1080 sequence, one run per frame against
# --frames runs (under Wine, with the Windows build).
bench-sequence: windows
	bench/sequence_bench.sh $(WINDOWS_BUILD) $(BENCH_FRAMES)

# The main job: the stand-in host loads FlareVane.flt under Wine and glows the
# built-in demo scene with the demo preset, which shows the glow clearly.
demo: windows
	@mkdir -p out
	@bin/glowhost render --demo --preset demo --out out/demo.png --before out/demo-before.png \
	    --glow-only out/demo-glow.tif >/dev/null
	@echo "out/demo.png"
	@echo "out/demo-before.png"
	@echo "out/demo-glow.tif"

# A `glowhost` command on the PATH that runs the Windows build from any
# folder, with the build's own Wine prefix.
PREFIX ?= /usr/local
install-glowhost: windows
	@sudo=; [ -w "$(PREFIX)" ] || [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	$$sudo mkdir -p $(PREFIX)/bin && $$sudo ln -sf $(CURDIR)/bin/glowhost $(PREFIX)/bin/glowhost
	@echo "$(PREFIX)/bin/glowhost -> $(CURDIR)/bin/glowhost"

# The demo as a shot: 48 frames in which the particles are born, rise, age
# and fall, and an animated GIF of them (ImageMagick).
SHOT_DIR := out/shot
demo-shot: windows
	@./cmake/install-packages imagemagick
	@rm -rf $(SHOT_DIR) && mkdir -p $(SHOT_DIR)
	@bin/glowhost render --demo --preset demo --size 480x270 --frames 1-48 --quiet \
	    --out "$(SHOT_DIR)/demo.####.png" >/dev/null
	@convert -delay 4 -loop 0 $(SHOT_DIR)/demo.*.png -layers Optimize out/demo-shot.gif
	@echo "$(SHOT_DIR)/demo.0001.png ... demo.0048.png"
	@echo "out/demo-shot.gif"

# Contact sheets of the demo through a grid of settings, in docs/.
gallery: windows
	@./cmake/install-packages imagemagick
	@docs/make_gallery.sh

# Every picture of the README, made again from the build: the demo, the shot,
# the gallery and the dialogs.
docs: demo demo-shot gallery
	@cp out/demo.png out/demo-before.png out/demo-shot.gif docs/
	@convert out/demo-glow.tif -alpha off -depth 8 docs/demo-glow.png
	@xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(WINDOWS_BUILD) -R dialog_screenshots >/dev/null
	@cp $(WINDOWS_BUILD)/screenshots/setup-dialog.png $(WINDOWS_BUILD)/screenshots/curve-editor.png \
	    $(WINDOWS_BUILD)/screenshots/about-box.png docs/
	@echo "docs/: demo, shot, gallery and dialog pictures made again"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build out
