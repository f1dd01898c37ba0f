# The two set-up commands of the README: `make run` and `make test`. Each target runs
# scripts/setup first, so a fresh machine needs nothing else.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: setup build run test bench fuzz

setup:
	@scripts/setup

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@$(BUILD_DIR)/koravent

test: build
	@scripts/run-tests $(BUILD_DIR)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

# The room server's libFuzzer targets, built with clang; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz: setup
	@fuzz/run-fuzzers $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)
