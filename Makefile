# The two set-up commands of the README: `make run` and `make test`; beside them `make services`
# runs the local service stack. Each target runs scripts/setup first, so a fresh machine needs
# nothing else.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: setup configure build run test bench fuzz services

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

# Everything: the program, the services, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD_DIR)

# Only the program, with the interface it embeds; the tests, benchmarks and services are built
# by the targets that use them.
run: configure
	@cmake --build $(BUILD_DIR) --target koravent
	@$(BUILD_DIR)/koravent

test: build
	@scripts/run-tests $(BUILD_DIR)

# The local service stack: PostgreSQL, the account service and the relay on loopback; it builds
# both services first. SERVICES_FLAGS go to scripts/services (e.g. --accounts-port 0).
SERVICES_FLAGS ?=
services: setup
	@scripts/services --build-dir $(BUILD_DIR) $(SERVICES_FLAGS)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

# The libFuzzer targets (room server, account service), built with clang; FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: setup
	@fuzz/run-fuzzers $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)
