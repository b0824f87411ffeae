# Thin wrapper: installs the packages, configures and builds with CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps program-deps build run test package check fuzz bench clean

# Everything the tests, checks, package and benchmarks need; program-deps only the program's.
deps:
	@scripts/install-deps.sh all

program-deps:
	@scripts/install-deps.sh program

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and what it needs.
run: program-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vocab-trainer
	$(BUILD)/app/vocab-trainer

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package, vocab-trainer_VERSION_ARCH.deb in the build folder.
package: build
	@cd $(BUILD) && cpack

# The tests again under the sanitizers, each build in its own folder: the whole suite with
# AddressSanitizer and UndefinedBehaviorSanitizer, the speech and window tests with
# ThreadSanitizer (not the device test, which starts its sound server through fork, nor the file
# dialog test, which lists /proc in a forked child to bound a hang, nor the heard-time tests,
# which record the sink through parec: the race detector cannot follow a fork), then the fuzz
# targets.
SAN_TYPE ?= RelWithDebInfo
check: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=$(SAN_TYPE) "-DVT_SANITIZE=address;undefined" >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=$(SAN_TYPE) -DVT_SANITIZE=thread \
		"-DVT_TEST_MODULES=speech;app;sanitizers" >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && ctest --output-on-failure -j $(JOBS) -E '^(test_speech_device|test_file_dialogs|test_speech_heard.*)$$'
	@$(MAKE) --no-print-directory fuzz

# libFuzzer targets (clang): each over its seeds in tests/fuzz/corpus, then 30 s of new inputs.
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=$(SAN_TYPE) -DCMAKE_CXX_COMPILER=clang++ \
		-DVT_FUZZ=ON -DVT_TEST_MODULES=fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@FUZZ_JOBS=$(JOBS) tests/fuzz/run.sh build-fuzz

bench: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
