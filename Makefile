# Thin front end over CMake: `make run` builds the program alone and runs it, `make test`
# builds everything and runs every test.
# ARCH picks the machine to build for: the host's by default, or arm64 or armhf (Raspberry
# Pi OS, 64- and 32-bit), built with Debian's cross compilers in build-$(ARCH) and run
# under qemu-user: `make test ARCH=arm64` or `make test-arm64`, `make package ARCH=armhf`.
HOST_ARCH := $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
ARCH ?= $(HOST_ARCH)
ifeq ($(ARCH),$(HOST_ARCH))
BUILD_DIR ?= build
CROSS_FLAGS :=
else
BUILD_DIR ?= build-$(ARCH)
CROSS_FLAGS := -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(ARCH).cmake
endif
BUILD_TYPE ?= Release
WERROR ?= OFF
ARGS ?= examples/sdcard out/ -wswin -csv
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build run test clean configure-sanitize test-sanitize fuzz fuzz-smoke \
	configure-portable test-portable test-arm64 test-armhf

all: build

# Configuring again is cheap and picks up a changed WERROR or BUILD_TYPE.
configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSTRATALOOM_WERROR=$(WERROR) \
		$(CROSS_FLAGS) >/dev/null

# Every target: the program, the tools, the compressed docs and, with GoogleTest, the tests.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, so that a first run costs one program build.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target strataloom
	$(BUILD_DIR)/strataloom $(ARGS)

# Ends make with one line, before anything is built, when the build folder $(1) was
# configured without GoogleTest. make expands a recipe once its prerequisites are done,
# so the folder's configure step has run by then.
require-gtest = $(if $(shell grep -sx 'STRATALOOM_HAVE_GTEST:INTERNAL=ON' $(1)/CMakeCache.txt),,\
	$(error GoogleTest is missing: install the Debian package libgtest-dev to build the tests))

test: configure
	$(call require-gtest,$(BUILD_DIR))
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) out

# Benchmark: Release build, generated 1- and 10-year folders cached under build/bench-data,
# medians of alternating runs against a byte-copy baseline. Not part of `make test`.
BENCH_RUNS ?= 5
BENCH_YEARS ?= 1,10
# Other builds timed in the same run, each as LABEL=PATH: BENCH_COMPARE="before=/tmp/strataloom"
BENCH_COMPARE ?=
.PHONY: bench
bench:
	@$(MAKE) configure BUILD_TYPE=Release
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target strataloom strataloom_bench make_sdcard
	./$(BUILD_DIR)/strataloom_bench --strataloom $(BUILD_DIR)/strataloom --make-sdcard $(BUILD_DIR)/make_sdcard --data $(BUILD_DIR)/bench-data --runs $(BENCH_RUNS) --years $(BENCH_YEARS) $(foreach c,$(BENCH_COMPARE),--compare $(c))

# The portable build: every test again with the block scans as plain byte loops, as a
# machine without SSE2 runs them.
PORTABLE_BUILD_DIR ?= build-portable
configure-portable:
	@cmake -S . -B $(PORTABLE_BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DSTRATALOOM_WERROR=$(WERROR) -DSTRATALOOM_PORTABLE=ON >/dev/null

test-portable: configure-portable
	$(call require-gtest,$(PORTABLE_BUILD_DIR))
	@cmake --build $(PORTABLE_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(PORTABLE_BUILD_DIR) --output-on-failure -j $(JOBS)

# The program and every test built for arm64 or armhf, the whole suite (end-to-end tests
# included) run under qemu-user. Needs g++-aarch64-linux-gnu or g++-arm-linux-gnueabihf,
# qemu-user and libgtest-dev (whose sources the cross build compiles).
test-arm64:
	@$(MAKE) test ARCH=arm64

test-armhf:
	@$(MAKE) test ARCH=armhf

# ---- Install and Debian package --------------------------------------------------------
# `make install` puts the program, its man page, its bash completion, the copyright file
# and the changelog under PREFIX (staged under DESTDIR when given) through CMake's install
# rules. `make package` writes $(BUILD_DIR)/strataloom_<version>_<arch>.deb through CPack;
# `make package ARCH=arm64` (or armhf) writes build-arm64/strataloom_<version>_arm64.deb.
# Both build only what they install.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install-targets install package

install-targets: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target strataloom compressed_docs

install: install-targets
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: install-targets
	cd $(BUILD_DIR) && cpack -G DEB

# The program under valgrind's memcheck, on the bundled example and on a one-year card made by
# make_sdcard, with every switch that changes what is read or written: any report (an
# uninitialised byte that decides a jump, a bad read or write, a leak) fails it. The
# sanitizer build cannot see uninitialised bytes; memcheck sees them in the Release build
# that users run.
VALGRIND ?= valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite -q
VALGRIND_DIR ?= $(BUILD_DIR)/valgrind-runs
.PHONY: test-valgrind
test-valgrind: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target strataloom make_sdcard
	rm -rf $(VALGRIND_DIR) && mkdir -p $(VALGRIND_DIR)
	$(VALGRIND) $(BUILD_DIR)/strataloom examples/sdcard $(VALGRIND_DIR)/example/ -wswin -csv \
		-weewx -debug >$(VALGRIND_DIR)/example.log
	$(VALGRIND) $(BUILD_DIR)/strataloom examples/sdcard $(VALGRIND_DIR)/example-empty/m.csv \
		-wswin -empty -ansi >$(VALGRIND_DIR)/example-empty.log
	$(BUILD_DIR)/make_sdcard $(VALGRIND_DIR)/year --days 365 --seed 28 >/dev/null
	$(VALGRIND) $(BUILD_DIR)/strataloom $(VALGRIND_DIR)/year/ $(VALGRIND_DIR)/year-out/ -wswin \
		-csv -weewx >$(VALGRIND_DIR)/year.log
	@echo "valgrind: no report"

# --- Robustness: sanitizer build and fuzz targets ----------------------------
# test-sanitize: the whole test suite (unit and end-to-end, the latter running this
# build's program) under AddressSanitizer and UndefinedBehaviorSanitizer; any report
# fails the test that met it.
SANITIZE_BUILD_DIR ?= build-asan
SANITIZE_CXX ?= g++
# fuzz: the libFuzzer targets of fuzz/, built by clang++ only on request.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_CXX ?= clang++
FUZZ_SECONDS ?= 5

configure-sanitize:
	@cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRATALOOM_WERROR=$(WERROR) \
		-DSTRATALOOM_SANITIZE=ON >/dev/null

test-sanitize: configure-sanitize
	$(call require-gtest,$(SANITIZE_BUILD_DIR))
	@cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_BUILD_DIR) --output-on-failure -j $(JOBS)

fuzz:
	@cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTRATALOOM_WERROR=$(WERROR) \
		-DSTRATALOOM_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_targets

# A short run of every fuzz target from its committed seed corpus.
fuzz-smoke: fuzz
	fuzz/run_fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)
# --- end of robustness block -------------------------------------------------
