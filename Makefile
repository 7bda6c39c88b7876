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
