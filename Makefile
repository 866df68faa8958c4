# Thin wrapper around CMake; all build logic lives in CMakeLists.txt.
# Each kind of build has its own folder, so that none undoes another:
# build/ the user's, build/test warnings as errors with every suite
# required, build/asan the sanitizers, build/fuzz the fuzz targets.
BUILD_DIR ?= build
TEST_DIR  ?= $(BUILD_DIR)/test
ASAN_DIR  ?= $(BUILD_DIR)/asan
FUZZ_DIR  ?= $(BUILD_DIR)/fuzz
DEB_DIR   ?= $(BUILD_DIR)/deb
FUZZ_TIME ?= 60
PREFIX    ?= /usr/local
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in `make test` and CI, not in a user's plain build: a
# newer compiler must not break an install.
WERROR    ?= OFF
CTEST     := ctest --output-on-failure --no-tests=error -j $(JOBS)
VERSION   := $(shell sed -n -E 's/^project.gravlin_editor VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)

# A build folder keeps the generator it was first made with; a new one
# takes Ninja where it is installed.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))
configure = cmake -S . -B $(1) $(call generator,$(1)) $(2)

.PHONY: all configure build editor run test test-configure asan fuzz-build fuzz-check fuzz install \
        deb deb-check bench clean

all: build

configure:
	$(call configure,$(BUILD_DIR),-DCMAKE_INSTALL_PREFIX=$(PREFIX) -DGRAVLIN_WERROR=$(WERROR))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the editor: what `make run` and script/run need.
editor: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target gravlin-editor

run: editor
	./$(BUILD_DIR)/gravlin-editor

# Every folder is configured first, so that anything missing stops the run
# before the first test; then each stage runs even when one before failed,
# and the last lines sum them up.
test: test-configure
	cmake --build $(TEST_DIR) -j $(JOBS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	-cd $(TEST_DIR) && $(CTEST) --output-junit results.xml
	-cd $(ASAN_DIR) && $(CTEST) --output-junit results.xml -L unit
	-cd $(FUZZ_DIR) && $(CTEST) --output-junit results.xml -L fuzz
	@python3 tests/stage_summary.py "unit and end-to-end" $(TEST_DIR)/results.xml \
	  sanitizers $(ASAN_DIR)/results.xml fuzz $(FUZZ_DIR)/results.xml

test-configure:
	@rm -f $(TEST_DIR)/results.xml $(ASAN_DIR)/results.xml $(FUZZ_DIR)/results.xml
	$(call configure,$(TEST_DIR),-DGRAVLIN_TEST_SUITE=ON -DGRAVLIN_WERROR=ON)
	$(call configure,$(ASAN_DIR),-DGRAVLIN_TEST_SUITE=ON -DGRAVLIN_SANITIZE=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug)
	CXX=clang++ $(call configure,$(FUZZ_DIR),-DGRAVLIN_TEST_SUITE=ON -DGRAVLIN_FUZZ=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# The unit tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(call configure,$(ASAN_DIR),-DGRAVLIN_SANITIZE=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(CTEST) -L unit

# Costs measured in a pseudo-terminal, and gravlin-levels on a full data
# file; figures only, nothing asserted.
bench: build
	./$(BUILD_DIR)/bench/gravlin-bench ./$(BUILD_DIR)/gravlin-editor ./$(BUILD_DIR)/gravlin-levels

fuzz-build:
	CXX=clang++ $(call configure,$(FUZZ_DIR),-DGRAVLIN_FUZZ=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# The fuzz targets, a short fixed number of runs each (part of `make test`).
fuzz-check: fuzz-build
	cd $(FUZZ_DIR) && $(CTEST) -L fuzz

# Each fuzz target for FUZZ_TIME seconds, new findings kept in build/fuzz/found.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_DIR)/found
	@for target in $$(cd $(FUZZ_DIR)/tests/fuzz && ls *_fuzz); do \
	  echo "== $$target"; \
	  mkdir -p $(FUZZ_DIR)/found/$$target; \
	  $(FUZZ_DIR)/tests/fuzz/$$target -max_total_time=$(FUZZ_TIME) -max_len=512 \
	    -artifact_prefix=$(FUZZ_DIR)/found/$$target- $(FUZZ_DIR)/found/$$target tests/fuzz/corpus/$$target || exit 1; \
	done

# Only the programs and their manual pages, the programs stripped:
# installing needs neither the tests nor GoogleTest.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	cmake --install $(BUILD_DIR) --strip --prefix $(PREFIX)

# The Debian package, built from a copy of the sources in DEB_DIR so that
# nothing of the package build lands in the source tree; the package's
# version is the project's.
deb:
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/source
	tar -c --exclude=./$(BUILD_DIR) --exclude=./.git --exclude='./obj-*' . | tar -x -C $(DEB_DIR)/source
	printf '%s\n' "gravlin ($(VERSION)) unstable; urgency=medium" "" "  * Version $(VERSION)." "" \
	  " -- $$(sed -n 's/^Maintainer: //p' debian/control)  $$(date -R)" > $(DEB_DIR)/source/debian/changelog
	cd $(DEB_DIR)/source && DEB_BUILD_OPTIONS="nocheck parallel=$(JOBS)" dpkg-buildpackage -b -us -uc
	rm -rf $(DEB_DIR)/source
	@ls $(DEB_DIR)/gravlin_$(VERSION)_*.deb

# The package, and lintian finds no error in it.
deb-check: deb
	lintian --fail-on error $(DEB_DIR)/gravlin_$(VERSION)_*.deb

clean:
	rm -rf $(BUILD_DIR)
