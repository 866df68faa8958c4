# Thin wrapper around CMake; all build logic lives in CMakeLists.txt.
BUILD_DIR ?= build
ASAN_DIR  ?= $(BUILD_DIR)/asan
PREFIX    ?= /usr/local
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build run test unit asan install bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/gravlin-editor

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) asan

# The unit tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DGRAVLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

# Costs measured in a pseudo-terminal; figures only, nothing asserted.
bench: build
	./$(BUILD_DIR)/gravlin-bench ./$(BUILD_DIR)/gravlin-editor

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
