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
VERSION   := $(file < VERSION)

# A build folder keeps the generator it was first made with; a new one
# takes Ninja where it is installed.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))
configure = cmake -S . -B $(1) $(call generator,$(1)) $(2)

.PHONY: all configure build editor programs run test test-configure asan fuzz-build fuzz-check fuzz install \
        uninstall deb-source deb deb-check bench test-terminals clean

all: build

# The user's folder holds the programs alone; the tests are built by `make
# test` in folders of their own.
configure:
	$(call configure,$(BUILD_DIR),-DCMAKE_INSTALL_PREFIX=$(PREFIX) -DGRAVLIN_WERROR=$(WERROR) -DGRAVLIN_TESTS=OFF)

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
	$(call configure,$(ASAN_DIR),-DGRAVLIN_TESTS=ON -DGRAVLIN_SANITIZE=ON -DGRAVLIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(CTEST) -L unit

# Costs measured in a pseudo-terminal (the editor's memory beside that of an
# ncurses program drawing the same screen), and gravlin-levels on a full
# data file; figures only, nothing asserted.
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target gravlin-bench gravlin-bench-ncurses
	./$(BUILD_DIR)/bench/gravlin-bench ./$(BUILD_DIR)/gravlin-editor ./$(BUILD_DIR)/gravlin-levels \
	  ./$(BUILD_DIR)/bench/gravlin-bench-ncurses

# The editor on real terminal emulators (xterm, urxvt, mlterm, kitty, urxvt
# with tmux inside) under Xvfb, driven by xdotool and checked on
# screenshots; not part of `make test`. SHOTS=FOLDER keeps the screenshots of
# the prompts' cursors there. Its packages: script/bootstrap terminals.
test-terminals: editor
	python3 tests/terminals/real_terminals.py $(if $(SHOTS),--shots $(SHOTS)) ./$(BUILD_DIR)/gravlin-editor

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

# Only the programs, without the tests: what installing and the package need.
programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs

# The programs stripped and their manual pages. Installing only copies: the
# programs are built first as the clone's owner (script/as-owner), so that
# a `sudo make install` leaves no file of root's in the build folder. The
# list of the files installed stays in the build folder, the owner's, for
# `make uninstall`, and so does the list of the folders the install makes,
# found by a trial install into the build folder first.
install_trial = $(abspath $(BUILD_DIR))/install-trial
install:
	script/as-owner $(MAKE) --no-print-directory programs BUILD_DIR=$(BUILD_DIR) PREFIX=$(PREFIX) JOBS=$(JOBS) \
	  WERROR=$(WERROR)
	rm -rf $(install_trial)
	DESTDIR=$(install_trial) cmake --install $(BUILD_DIR) --prefix $(PREFIX) >/dev/null
	cd $(install_trial) && find . -mindepth 1 -type d | sed 's|^\.||' | while IFS= read -r folder; do \
	  test -d "$(DESTDIR)$$folder" || echo "$$folder"; done >> $(abspath $(BUILD_DIR))/install_folders.txt
	rm -rf $(install_trial)
	cmake --install $(BUILD_DIR) --strip --prefix $(PREFIX)
	chown --reference=$(BUILD_DIR) $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/install_folders.txt

# Removes the files the last `make install` from this build folder put in
# place, then the folders the installs made, where they are left empty
# (others may have put files there since). A DESTDIR given to the install
# is given here too, as both lists leave it out.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || \
	  { echo "make uninstall: no $(BUILD_DIR)/install_manifest.txt: nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | tr '\n' '\0' | xargs -0 -r rm -fv --
	@sort -ru $(BUILD_DIR)/install_folders.txt 2>/dev/null | while IFS= read -r folder; do \
	  if rmdir -- "$(DESTDIR)$$folder" 2>/dev/null; then echo "removed directory '$(DESTDIR)$$folder'"; fi; done
	rm -f $(BUILD_DIR)/install_manifest.txt $(BUILD_DIR)/install_folders.txt

# The Debian package, built from a copy of the files git tracks (never a
# file of the user's, such as a gravlin.bin beside the sources) in DEB_DIR,
# so that nothing of the package build lands in the source tree. Its file
# dates come from debian/changelog, as in any build by Debian's own tools,
# so the same sources give byte-identical packages however they are built.
# The caller's DEB_BUILD_OPTIONS are kept and added to (the tests run in
# `make test`, so nocheck, and its build profile, which leaves their
# packages out of the build's needs). Nothing of the calling make reaches
# the build: neither its flags nor whether its output is a terminal.
deb_build_options = $(strip $(DEB_BUILD_OPTIONS) $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),,nocheck) \
                      $(if $(filter parallel=%,$(DEB_BUILD_OPTIONS)),,parallel=$(JOBS)))
deb_build_profiles = $(strip $(DEB_BUILD_PROFILES) $(if $(filter nocheck,$(DEB_BUILD_PROFILES)),,nocheck))
from_a_shell = env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKE_TERMOUT -u MAKE_TERMERR
tracked_copy = git ls-files -z | tar -c --null --no-recursion -T - | tar -x -C
deb-source:
	@git rev-parse --is-inside-work-tree >/dev/null 2>&1 || \
	  { echo "make deb: the package is built from the files git tracks, and this is no git work tree" >&2; exit 1; }
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/source
	$(tracked_copy) $(DEB_DIR)/source

deb: deb-source
	{ cd $(DEB_DIR)/source && $(from_a_shell) DEB_BUILD_OPTIONS="$(deb_build_options)" \
	    DEB_BUILD_PROFILES="$(deb_build_profiles)" dpkg-buildpackage -b -us -uc; echo $$? > ../status; } 2>&1 | \
	  tee $(DEB_DIR)/build.log
	exit $$(cat $(DEB_DIR)/status)
	rm -rf $(DEB_DIR)/source
	@ls $(DEB_DIR)/gravlin_$(VERSION)_*.deb

# The package check: the package builds only the two programs;
# dpkg-buildpackage run as by hand, source package and all, at another path,
# time zone and umask, gives the same bytes; lintian (pedantic, its notes
# shown) finds nothing in the package or its source, no note of missing
# hardening either; and the package's own tests (debian/tests) pass on the
# files it installs. What it reads of a tool's output it reads without
# colour.
without_colour = sed -e 's/\x1b\[[0-9;]*[A-Za-z]//g'
deb-check: deb
	@linked="$$($(without_colour) -n -e 's/.*Linking CXX executable //p' $(DEB_DIR)/build.log | sort | tr '\n' ' ')"; \
	test "$$linked" = "gravlin-editor gravlin-levels " || \
	  { echo "deb-check: the package build linked $$linked not the two programs alone" >&2; exit 1; }
	rm -rf $(DEB_DIR)/again && mkdir -p $(DEB_DIR)/again/gravlin-$(VERSION)
	$(tracked_copy) $(DEB_DIR)/again/gravlin-$(VERSION)
	cd $(DEB_DIR)/again/gravlin-$(VERSION) && umask 0002 && TZ=Pacific/Kiritimati $(from_a_shell) \
	  DEB_BUILD_OPTIONS="nocheck parallel=$(JOBS)" dpkg-buildpackage -us -uc >../build.log 2>&1 || \
	  { cat ../build.log; exit 1; }
	cd $(DEB_DIR) && for deb in *.deb; do cmp $$deb again/$$deb || exit 1; done
	@echo "deb-check: make deb and dpkg-buildpackage give byte-identical packages"
	@lintian --pedantic --display-info --color never --fail-on error,warning,info,pedantic \
	  --suppress-tags newer-standards-version $(DEB_DIR)/again/gravlin_$(VERSION).dsc \
	  $(DEB_DIR)/gravlin_$(VERSION)_*.deb > $(DEB_DIR)/lintian.log; \
	  status=$$?; cat $(DEB_DIR)/lintian.log; test $$status = 0 || exit $$status
	rm -rf $(DEB_DIR)/installed && mkdir -p $(DEB_DIR)/installed/tmp
	dpkg-deb -x $(DEB_DIR)/gravlin_$(VERSION)_*.deb $(DEB_DIR)/installed
	for test in $$(sed -n 's/^Tests: *//p' debian/tests/control); do \
	  echo "== debian/tests/$$test"; \
	  PATH=$(abspath $(DEB_DIR))/installed/usr/bin:$$PATH AUTOPKGTEST_TMP=$$(mktemp -d -p $(DEB_DIR)/installed/tmp) \
	    debian/tests/$$test || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR)
