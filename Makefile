# Thin wrapper around CMake; all build logic lives in CMakeLists.txt.
BUILD_DIR ?= build
ASAN_DIR  ?= $(BUILD_DIR)/asan
FUZZ_DIR  ?= $(BUILD_DIR)/fuzz
FUZZ_TIME ?= 60
PREFIX    ?= /usr/local
PROGRAMS  := gravlin-editor gravlin-levels
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Warnings are errors in `make test` and CI, not in a user's plain build: a
# newer compiler must not break an install.
WERROR    ?= OFF

.PHONY: all configure build run test asan fuzz-build fuzz-check fuzz install bench clean

all: build

configure:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DGRAVLIN_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/gravlin-editor

test:
	$(MAKE) build WERROR=ON
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) asan
	$(MAKE) fuzz-check

# The unit tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DGRAVLIN_SANITIZE=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

# Costs measured in a pseudo-terminal, and gravlin-levels on a full data
# file; figures only, nothing asserted.
bench: build
	./$(BUILD_DIR)/bench/gravlin-bench ./$(BUILD_DIR)/gravlin-editor ./$(BUILD_DIR)/gravlin-levels

# The fuzz targets, a short fixed number of runs each (part of `make test`).
fuzz-build:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DGRAVLIN_FUZZ=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz-check: fuzz-build
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) -L fuzz

# Each fuzz target for FUZZ_TIME seconds, new findings kept in build/fuzz/found.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_DIR)/found
	@for target in $$(cd $(FUZZ_DIR)/tests/fuzz && ls *_fuzz); do \
	  echo "== $$target"; \
	  mkdir -p $(FUZZ_DIR)/found/$$target; \
	  $(FUZZ_DIR)/tests/fuzz/$$target -max_total_time=$(FUZZ_TIME) -max_len=512 \
	    -artifact_prefix=$(FUZZ_DIR)/found/$$target- $(FUZZ_DIR)/found/$$target tests/fuzz/corpus/$$target || exit 1; \
	done

# Only the programs and their manual pages: installing needs neither the
# tests nor GoogleTest.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
