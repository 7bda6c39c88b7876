# Thin front end over CMake: `make run` and `make test` do all set-up.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
WERROR ?= OFF
ARGS ?= examples/sdcard out/ -wswin -csv
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean

all: build

# Configuring again is cheap and picks up a changed WERROR or BUILD_TYPE.
build:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSTRATALOOM_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/strataloom $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) out

# Benchmark: Release build, generated 1- and 10-year folders cached under build/bench-data,
# medians of alternating runs against a byte-copy baseline. Not part of `make test`.
BENCH_RUNS ?= 5
BENCH_YEARS ?= 1,10
.PHONY: bench
bench:
	@$(MAKE) build BUILD_TYPE=Release
	./$(BUILD_DIR)/strataloom_bench --strataloom $(BUILD_DIR)/strataloom --make-sdcard $(BUILD_DIR)/make_sdcard --data $(BUILD_DIR)/bench-data --runs $(BENCH_RUNS) --years $(BENCH_YEARS)

# ---- Install and Debian package --------------------------------------------------------
# `make install` puts the program, its man page and its bash completion under PREFIX
# (staged under DESTDIR when given) through CMake's install rules.
# `make package` writes $(BUILD_DIR)/strataloom_<version>_<arch>.deb through CPack.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install package

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: build
	cd $(BUILD_DIR) && cpack -G DEB
