# Thin wrapper over CMake. `make run` and `make test` install what is missing.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS := $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libncurses-dev libgtest-dev \
                  libpng-dev libgif-dev libcli11-dev
TEST_PACKAGES := python3 xvfb xauth xdotool imagemagick

# LeakSanitizer: libdbus keeps ~1 KB from SDL_Init; TLS interception breaks Mesa.
SANITIZER_ENV := ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: all build run test test-fast deps deps-test clean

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

# The plain build's tests only.
test-fast: deps-test build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
