# Thin wrapper over CMake. `make run` and `make test` install what is missing.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
TSAN_DIR := build-tsan
# The threaded parts under ThreadSanitizer: capture at several -j, the
# signals, the video encoders' threads, the progress line.
TSAN_TESTS := EveryThreadCount|ThreadsTheSystem|ASignal|ProjectedSize|EachContainer|ToAPipe
JOBS := $(shell nproc 2>/dev/null || echo 2)
VERSION := $(shell sed -n 's/^project.ringzoom VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

WEB_OBJ_DIR := $(BUILD_DIR)/web-obj
WEB_DIR := $(BUILD_DIR)/web
SERVE_PORT := 8070
FUZZ_DIR := build-fuzz
FUZZ_RUNS := 600

BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libncurses-dev libgtest-dev \
                  libpng-dev libgif-dev libbenchmark-dev python3 zlib1g-dev \
                  libavformat-dev libavcodec-dev libavutil-dev
TEST_PACKAGES := python3 xvfb xauth xdotool x11-apps imagemagick tmux procps clang libclang-rt-14-dev \
                 chromium ffmpeg libxfixes3 dosbox ncurses-term desktop-file-utils appstream lintian groff-base dpkg-dev file \
                 xscreensaver libxml2-utils xterm fonts-dejavu-core kitty tesseract-ocr \
                 sway grim wtype foot firefox-esr parallel
# What the Debian package is made with.
DEB_PACKAGES := dpkg-dev file
PREFIX ?= /usr/local
WEB_PACKAGES := emscripten python3 nodejs libgtest-dev
# The DOS program: NASM for the start-up stub, GCC's 32-bit mode, Python
# for the image tool; DOSBox to run it (and xdotool, Xvfb for its tests).
DOS_PACKAGES := nasm gcc-12-multilib g++-12-multilib python3 binutils
DOS_RUN_PACKAGES := dosbox
DOS_OBJ_DIR := $(BUILD_DIR)/dos-obj
DOS_DIR := $(BUILD_DIR)/dos

# LeakSanitizer: libdbus keeps ~1 KB from SDL_Init; TLS interception breaks Mesa.
SANITIZER_ENV := ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all build run test test-fast fuzz bench deps deps-test deps-web web serve web-test-deps clean \
        deps-dos dos dos-all run-dos deps-arm64 arm64 test-arm64 test-arm64-if-possible bench-arm64 bench-dos bench-dos-profile bench-capture bench-window bench-terminal-images bench-terminal bench-web bench-wasm install uninstall deb release docs windows run-windows deps-wine bench-windows

all: build

deps:
	@scripts/ensure-packages $(BUILD_PACKAGES)

deps-test: deps
	@scripts/ensure-packages $(TEST_PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_EXTRA)
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps-web:
	@scripts/ensure-packages $(WEB_PACKAGES)

# The web page: a static folder (index.html, page.js, page.css, ringzoom.js,
# ringzoom.wasm) that any web server can serve. Debian's emscripten needs
# acorn from NODE_PATH for optimised links.
web: deps-web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_OBJ_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DRINGZOOM_WEB_DIR=$(CURDIR)/$(WEB_DIR)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_OBJ_DIR) -j $(JOBS)
	@echo "web page: $(WEB_DIR)/"

# The page on http://127.0.0.1:$(SERVE_PORT)/ (make serve SERVE_PORT=N for another port).
serve: web
	@python3 scripts/serve.py $(WEB_DIR) $(SERVE_PORT)

# What the browser test drives Chromium with (from the npm registry).
# Node.js and npm may come from elsewhere than Debian; only if missing are
# Debian's installed.
web-test-deps: deps-test
	@command -v node >/dev/null && command -v npm >/dev/null || scripts/ensure-packages nodejs npm
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# Only the demo's own target: the tests and the benchmark wait for `make test`.
run: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_EXTRA)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ringzoom
	./$(BUILD_DIR)/ringzoom

# build/windows/ringzoom.exe for 64-bit Windows 10 and later, and the zip to
# hand out (the exe, README, LICENSE); MinGW-w64 installed if missing.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix zip cmake make
WINE_PACKAGES := wine wine64
WINDOWS_OBJ_DIR := $(BUILD_DIR)/windows-obj
WINDOWS_DIR := $(BUILD_DIR)/windows
windows:
	@scripts/ensure-packages $(WINDOWS_PACKAGES)
	cmake -S . -B $(WINDOWS_OBJ_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DRINGZOOM_WINDOWS_DIR=$(CURDIR)/$(WINDOWS_DIR)
	cmake --build $(WINDOWS_OBJ_DIR) -j $(JOBS)
	@echo "Windows programs: $(WINDOWS_DIR)/ringzoom.exe, ringzoom.scr, ringzoom.com"

# Under Wine (installed if missing), as make run runs the Linux window.
deps-wine:
	@scripts/ensure-packages $(WINE_PACKAGES)

run-windows: windows deps-wine
	WINEDEBUG=-all wine $(WINDOWS_DIR)/ringzoom.exe

deps-dos:
	@scripts/ensure-packages $(DOS_PACKAGES)

# build/arm64: the demo, the capture tool and the unit tests for 64-bit ARM
# Linux, by Debian's cross compiler with the multiarch :arm64 libraries
# (installed if missing: the arm64 architecture is added to dpkg for them);
# qemu-user runs them here.
ARM64_DIR := $(BUILD_DIR)/arm64
ARM64_PACKAGES := g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user file \
                  libsdl2-dev:arm64 libncurses-dev:arm64 libgtest-dev:arm64 libpng-dev:arm64 libgif-dev:arm64 \
                  zlib1g-dev:arm64 libavformat-dev:arm64 libavcodec-dev:arm64 libavutil-dev:arm64 \
                  libx11-dev:arm64 libxext-dev:arm64
deps-arm64:
	@scripts/ensure-packages $(ARM64_PACKAGES)

arm64: deps-arm64
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DRINGZOOM_BENCH=OFF -DRINGZOOM_WEB_PAGE_DIR=$(CURDIR)/$(WEB_DIR)
	cmake --build $(ARM64_DIR) -j $(JOBS)
	@echo "AArch64 programs: $(ARM64_DIR)/ringzoom, $(ARM64_DIR)/ringzoom-capture"

# The unit tests under qemu, then the frames, the odd inputs, the machine
# code and the package against the x86-64 build's.
test-arm64: arm64 build web deps-test
	$(MAKE) deb
	$(MAKE) deb ARCH=arm64
	ctest --test-dir $(ARM64_DIR) --output-on-failure -j $(JOBS)
	python3 tests/arm64/arm64_check.py $(ARM64_DIR) $(BUILD_DIR) $(VERSION)

# The NEON kernels' instructions a pixel against the portable ones, from
# qemu's own logs (no ARM machine here to time them on).
bench-arm64: arm64
	python3 bench/arm64_instructions.py $(ARM64_DIR)/ringzoom-stage-loop

# make test runs the AArch64 tests where their packages can be installed,
# and says so where they cannot.
test-arm64-if-possible:
	@if scripts/ensure-packages $(ARM64_PACKAGES); then $(MAKE) test-arm64; else \
	  echo "SKIPPED: the AArch64 build and its tests (the packages above cannot be installed here)"; fi

# build/dos/RINGZOOM.EXE: the demo for MS-DOS on a 386 + 387 or later.
dos: deps-dos
	@mkdir -p $(DOS_DIR)
	cmake -S . -B $(DOS_OBJ_DIR) -DCMAKE_TOOLCHAIN_FILE=src/shells/dos/toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DDOS_OUTPUT_DIR=$(CURDIR)/$(DOS_DIR)
	cmake --build $(DOS_OBJ_DIR) -j $(JOBS) --target RINGZOOM
	@echo "DOS program: $(DOS_DIR)/RINGZOOM.EXE"

# With the test programs and the x87 frame-hash tool.
dos-all: dos
	cmake --build $(DOS_OBJ_DIR) -j $(JOBS)

# In DOSBox, which mounts the program's folder as C: and runs it; the
# credits stay on its screen until you type EXIT (or close the window).
run-dos: dos
	@scripts/ensure-packages $(DOS_RUN_PACKAGES)
	dosbox $(DOS_DIR)/RINGZOOM.EXE

# Every test, then every test again under AddressSanitizer and UBSan (the
# DOS tests run once: the sanitizers do not reach the DOS program), then the
# threaded ones under ThreadSanitizer, then the fuzzer.
test: CMAKE_EXTRA := -DRINGZOOM_WEB_TESTS=ON -DRINGZOOM_DOS_E2E=ON -DRINGZOOM_WINDOWS_E2E=ON -DRINGZOOM_RELEASE_TESTS=ON
test: deps-test dos-all build web web-test-deps windows deps-wine release
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINGZOOM_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINGZOOM_TSAN=ON -DRINGZOOM_WINDOW=OFF \
	  -DRINGZOOM_BENCH=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS) --target ringzoom_capture_tests
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) \
	  -R '$(TSAN_TESTS)'
	$(MAKE) fuzz
	$(MAKE) test-arm64-if-possible

# The kernels' libFuzzer target, for a fixed number of runs (clang).
fuzz: deps-test
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DRINGZOOM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	rm -rf $(FUZZ_DIR)/corpus && cp -r tests/core/fuzz/seeds $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/tests/core/fuzz/ringzoom-fuzz-kernels -runs=$(FUZZ_RUNS) -seed=1 -max_len=256 -len_control=0 $(FUZZ_DIR)/corpus

bench: build
	./$(BUILD_DIR)/ringzoom-bench

# The window's cost under Xvfb, each size and present path.
bench-window: deps-test build
	python3 bench/window_cpu.py $(BUILD_DIR)/ringzoom

# The Windows program's cost under Wine, in the same cases.
# Bytes an image of the terminal's kitty and Sixel pictures (a 800x600 box).
bench-terminal-images: deps-test build
	python3 bench/terminal_image_bytes.py $(BUILD_DIR)/ringzoom

# What the terminal's pictures cost beside their floors: the Sixel encoder
# against img2sixel, ringzoom's CPU against xterm's and kitty's own, cells in
# tmux against a replay of their own bytes.
bench-terminal: deps-test build
	@scripts/ensure-packages libsixel-bin
	python3 bench/terminal_cost.py $(BUILD_DIR)

bench-windows: deps-test windows deps-wine
	python3 bench/window_cpu.py $(WINDOWS_DIR)/ringzoom.exe 5

# The web page's cost against the browser's floor page, side by side
# (headless at 1920x1080, headful under Xvfb at 3840x2160).
bench-web: web web-test-deps
	node bench/web_cpu.mjs $(WEB_DIR)

# WebAssembly against native, a frame's stages side by side (Chromium, Node).
bench-wasm: build web web-test-deps
	node bench/wasm_vs_native.mjs $(BUILD_DIR)/ringzoom-stage-times $(WEB_OBJ_DIR)

# The capture tool with -j 1, half the cores and all of them (CAPTURE_JOBS="1 4"
# for other counts).
CAPTURE_JOBS ?=
bench-capture: build
	python3 bench/capture_cores.py $(BUILD_DIR)/ringzoom-capture $(CAPTURE_JOBS)

# The DOS program's frame rates in DOSBox (Xvfb), both kernel sets.
bench-dos: deps-test dos-all
	python3 bench/dos_fps.py $(DOS_DIR)

# Where a DOS frame's instructions go, stage by stage (callgrind, the frame
# loop's objects on Linux/i386).
bench-dos-profile: dos-all
	@scripts/ensure-packages valgrind
	python3 bench/dos_profile.py $(DOS_OBJ_DIR)/ringzoom-dos-profile

# Installs into $(DESTDIR)$(PREFIX) (default /usr/local), recording where and
# what; uninstall removes that (and the folders the install made, if empty),
# wherever it went, and refuses a DESTDIR or PREFIX that is not the one
# recorded.
install: build
	python3 scripts/install-record.py install $(BUILD_DIR) "$(DESTDIR)" "$(PREFIX)"

uninstall:
	python3 scripts/install-record.py uninstall $(BUILD_DIR) \
	  $(if $(filter undefined,$(origin DESTDIR)),-,"$(DESTDIR)") \
	  $(if $(filter file default,$(origin PREFIX)),-,"$(PREFIX)")

# build/release/: the archives to hand out, for every platform, and their
# SHA256SUMS (scripts/release.py says what is in each).
release: windows dos web deb
	python3 scripts/release.py $(BUILD_DIR) $(BUILD_DIR)/release $(VERSION)

# build/ringzoom_<version>_amd64.deb, for `apt-get install ./build/ringzoom_*.deb`.
# make deb ARCH=arm64: the arm64 package, from the AArch64 build.
ARCH ?= amd64
ifeq ($(ARCH),arm64)
deb: arm64
	@scripts/ensure-packages $(DEB_PACKAGES)
	cd $(ARM64_DIR) && cpack -G DEB
else
deb: build
	@scripts/ensure-packages $(DEB_PACKAGES)
	cd $(BUILD_DIR) && cpack -G DEB
endif

# The README's pictures, from the demo itself: a still and a short loop by the
# capture tool (at 4:3, as browsers show them), the terminal's cells, and each
# way of running it where people run it (scripts/screenshots.py).
docs: deps-test build web web-test-deps windows dos
	$(BUILD_DIR)/ringzoom-capture -o docs/ringzoom.png --start 300 -n 1 --scale 2 --aspect 4:3
	$(BUILD_DIR)/ringzoom-capture -o docs/ringzoom.gif --start 300 -n 180 --fps 17.5 --aspect 4:3
	python3 scripts/terminal-screens.py $(BUILD_DIR)/ringzoom docs
	python3 scripts/screenshots.py $(BUILD_DIR) docs

# The plain build's tests only.
test-fast: deps-test build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR)
