# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all deps configure build run test bench clean test-asan fuzz soak install deb web run-web test-web

all: build

deps:
	@tools/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game: the tests, benchmarks and fuzzers wait for `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target springfist
	./$(BUILD_DIR)/springfist $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/springfist_bench $(ARGS)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder. Leaks
# are reported except those inside the system's GL driver (tools/lsan.supp). Mesa unloads its
# driver when the last context goes, and LeakSanitizer cannot name frames of an unloaded library:
# preloading the driver keeps it (and its names) until the end.
ASAN_BUILD_DIR ?= build-asan
MULTIARCH := $(shell gcc -print-multiarch 2>/dev/null)
GL_DRIVER_LIBS := $(wildcard /usr/lib/$(MULTIARCH)/dri/swrast_dri.so /usr/lib/$(MULTIARCH)/libEGL_mesa.so.0 \
	/usr/lib/$(MULTIARCH)/libGLX_mesa.so.0)
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1:verify_asan_link_order=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRINGFIST_SANITIZE=address,undefined
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target springfist springfist_tests
	@cd $(ASAN_BUILD_DIR) && $(SANITIZER_ENV) LD_PRELOAD="$(GL_DRIVER_LIBS)" ctest --output-on-failure -j $(JOBS)

# libFuzzer on the template loader and the preference store's file, FUZZ_SECONDS each, with
# clang (installed on demand), AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 120

fuzz:
	@tools/install-deps --fuzz
	@cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRINGFIST_FUZZ=ON -DSPRINGFIST_SANITIZE=address,undefined,fuzzer-no-link
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_template fuzz_scene fuzz_prefs
	@$(SANITIZER_ENV) tools/run-fuzz $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# The long runs whose short versions are part of `make test`: the automatic player over
# SOAK_LEVELS levels in one process, then KILLS kills of a game playing and winning levels.
SOAK_LEVELS ?= 1000
SOAK_SECONDS ?= 1200
KILLS ?= 1000

soak: build
	@cd $(BUILD_DIR) && SDL_AUDIODRIVER=dummy SPRINGFIST_SOAK_LEVELS=$(SOAK_LEVELS) SPRINGFIST_SOAK_SECONDS=$(SOAK_SECONDS) \
		SPRINGFIST_KILLS=$(KILLS) SPRINGFIST_KILL_SECONDS=$(SOAK_SECONDS) \
		./springfist_tests --gtest_filter='Soak.*:Kill.*'

# The browser build (build-web/): Debian's emscripten, and libraries that `tools/install-deps --web`
# builds from Debian's source packages into a cache outside the clone (SPRINGFIST_WEB_CACHE,
# default ~/.cache/springfist-web), reused while their versions hold.
WEB_BUILD_DIR ?= build-web
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
web run-web test-web: export NODE_PATH := /usr/share/nodejs

web:
	@tools/install-deps --web
	@libs=$$(tools/web/build-libs --print) && \
		emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DSPRINGFIST_WEB_LIBS="$$libs" >/dev/null
	@cmake --build $(WEB_BUILD_DIR) -j $(JOBS)
	@tools/web/download-size $(WEB_BUILD_DIR)

# Serves build-web/ on localhost; WEB_HOST=0.0.0.0 listens on every address (a phone on the
# same network), WEB_PORT picks the port.
run-web: web
	node tools/web/serve.mjs --dir $(WEB_BUILD_DIR) --host $(WEB_HOST) --port $(WEB_PORT)

# The browser build played in Debian's headless Chromium, driven by playwright-core (installed
# with `npm ci` into tools/web/test/node_modules; it never downloads a browser).
test-web: web
	@cd tools/web/test && { [ -d node_modules/playwright-core ] && [ node_modules/.package-lock.json -nt package-lock.json ]; } || \
		npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
	@node tools/web/test/test.mjs --dir $(WEB_BUILD_DIR)

# Installing and packaging build the game alone, as a release build that looks for its content
# only where it is installed (no path of this machine is compiled in), in their own folders.
# `make install PREFIX=~/.local` (default /usr/local; DESTDIR=... stages it elsewhere);
# `make deb` writes build-deb/springfist_<version>_<arch>.deb and checks it with lintian.
PREFIX ?= /usr/local
RELEASE_BUILD_DIR ?= build-release
DEB_BUILD_DIR ?= build-deb
RELEASE_CONFIG = -DCMAKE_BUILD_TYPE=Release -DSPRINGFIST_DEVELOPER_BUILD=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON

install: deps
	@cmake -S . -B $(RELEASE_BUILD_DIR) $(RELEASE_CONFIG) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	@cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target springfist springfist_man
	cmake --install $(RELEASE_BUILD_DIR) --prefix $(PREFIX)

deb:
	@tools/install-deps --deb
	@cmake -S . -B $(DEB_BUILD_DIR) $(RELEASE_CONFIG) -DSPRINGFIST_DEB_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr
	@cmake --build $(DEB_BUILD_DIR) -j $(JOBS) --target springfist springfist_man springfist_changelog
	@cd $(DEB_BUILD_DIR) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD_DIR)/springfist_*.deb

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(RELEASE_BUILD_DIR) $(DEB_BUILD_DIR) $(WEB_BUILD_DIR)
