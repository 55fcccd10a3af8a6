# Two commands matter: `make run` and `make test`. Everything else is a step of those.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
FUZZ_SECONDS ?= 20

.PHONY: all deps disk-check build run test test-main test-asan test-fuzz fuzz test-release test-web bench shots format clean web web-deps web-build serve-web

all: build

disk-check:
	@./scripts/check-disk 12

deps:
	@./scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/cubeharbor $(ARGS)

test: deps disk-check format-check test-main test-asan test-fuzz test-release test-web

# The test builds treat warnings as errors (CH_WERROR); a plain build (make build, a user's or
# a packager's) only prints them.
test-main: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCH_WERROR=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCH_SANITIZE=ON -DCH_BENCH=OFF

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake -S . -B $(ASAN_BUILD) -DCH_WERROR=ON > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 600

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCH_FUZZ=ON -DCH_BENCH=OFF -DCH_TESTS=OFF -DCH_SDL=OFF

test-fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake -S . -B $(FUZZ_BUILD) -DCH_WERROR=ON > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	./scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A longer run, of every target or of FUZZ_TARGETS ("store server"): make fuzz FUZZ_SECONDS=1800
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake -S . -B $(FUZZ_BUILD) -DCH_WERROR=ON > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	./scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Release builds as a user makes them, with g++ and with clang, warnings as errors: an
# optimiser's new warning or a second compiler's error is caught here, not by a packager.
RELEASE_BUILDS ?= build-release-gcc build-release-clang
test-release:
	cmake -S . -B build-release-gcc $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCH_WERROR=ON \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ > /dev/null
	cmake --build build-release-gcc -j $(JOBS)
	cmake -S . -B build-release-clang $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCH_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	cmake --build build-release-clang -j $(JOBS)

# The browser build: emscripten and the libraries built from Debian's sources (outside the
# checkout), then build-web/site (index.html, cubeharbor.js, .wasm, .data).
WEB_BUILD ?= build-web
WEB_JOBS ?= $(if $(filter-out 1 2 3 4 5,$(JOBS)),6,$(JOBS))
CH_WEB_DEPS ?= $(HOME)/.cache/cubeharbor-web-deps
WEB_ENV := NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

web-deps:
	@./scripts/install-deps --web
	@JOBS=$(WEB_JOBS) ./scripts/build-web-deps $(CH_WEB_DEPS)

$(WEB_BUILD)/CMakeCache.txt:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCH_WEB=ON \
	  -DCMAKE_PREFIX_PATH=$(CH_WEB_DEPS) -DCMAKE_FIND_ROOT_PATH=$(CH_WEB_DEPS)

web: web-deps
	@$(MAKE) --no-print-directory web-build
	@echo "web: the page is in $(WEB_BUILD)/site (make serve-web)"

web-build: $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(WEB_JOBS)

# The page in headless Chromium and the simulator under node; skipped (and said so) when
# the web toolchain is not installed.
test-web: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target cubeharbor-sim cubeharbor cubeharbor-server
	@CH_WEB_DEPS=$(CH_WEB_DEPS) ./scripts/test-web $(BUILD) $(WEB_BUILD)

serve-web:
	./scripts/serve-web $(WEB_BUILD)/site $(or $(PORT),8000)

bench: build
	./scripts/run-benchmarks $(BUILD) $(WEB_BUILD)/site

shots: build
	./scripts/make-shots $(BUILD)
	@SHOTS_DIR=$(abspath $(BUILD)/shots) CH_WEB_DEPS=$(CH_WEB_DEPS) ./scripts/test-web $(BUILD) $(WEB_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# A file that clang-format would change fails the run (`make format` fixes it).
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(RELEASE_BUILDS)
