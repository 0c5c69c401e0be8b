# Thin wrapper over CMake. `make run` and `make test` install what is missing.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS := $(shell nproc 2>/dev/null || echo 2)

FUZZ_DIR := build-fuzz
FUZZ_RUNS := 600

BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libncurses-dev libgtest-dev \
                  libpng-dev libgif-dev libcli11-dev libbenchmark-dev
TEST_PACKAGES := python3 xvfb xauth xdotool imagemagick tmux procps clang libclang-rt-14-dev

# LeakSanitizer: libdbus keeps ~1 KB from SDL_Init; TLS interception breaks Mesa.
SANITIZER_ENV := ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all build run test test-fast fuzz bench deps deps-test clean

all: build

deps:
	@scripts/ensure-packages $(BUILD_PACKAGES)

deps-test: deps
	@scripts/ensure-packages $(TEST_PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/ringzoom

# Every test, then every test again under AddressSanitizer and UBSan.
test: deps-test build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINGZOOM_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

# The kernels' libFuzzer target, for a fixed number of runs (clang).
fuzz: deps-test
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DRINGZOOM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	rm -rf $(FUZZ_DIR)/corpus && cp -r tests/fuzz/seeds $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/tests/fuzz/ringzoom-fuzz-kernels -runs=$(FUZZ_RUNS) -seed=1 -max_len=256 -len_control=0 $(FUZZ_DIR)/corpus

bench: build
	./$(BUILD_DIR)/ringzoom-bench

# The plain build's tests only.
test-fast: deps-test build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
