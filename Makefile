# `make` builds zorbel at build/release/zorbel and `make run` starts it; `make install` puts it,
# stripped, with its man page, copyright and changelog under PREFIX (default /usr/local, DESTDIR
# honoured), and `make uninstall` takes the same files away again; `make deb` builds a Debian
# package in build/release. Each first installs what it needs (scripts/install-*-deps).
# `make test` installs what the tests need, builds zorbel as `make` does, builds the tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (the suites that run threads also under
# ThreadSanitizer) and runs every test, the kept fuzz inputs replayed among them; the end-to-end
# tests of the command line and of batch use run on both the sanitized binary and the one that
# ships, and those of run, install and deb on the release build that `make` made. `make fuzz`
# installs clang and libFuzzer, builds the fuzz targets and runs each for FUZZ_SECONDS.
# `make test-kitty` (not in `make test`) runs zorbel in a real kitty under Xvfb, and
# `make test-windows-keys` zorbel.exe in wine's console window under Xvfb.
# `make windows` cross-builds build/windows/zorbel.exe with mingw-w64, and `make windows-zip`
# packs it with its texts for Windows users in build/windows; `make test` also builds the
# suites that need no host and the Windows host's own with it and runs them under wine, and runs
# the command line's end-to-end cases on zorbel.exe beside the Linux build.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# A variable so that a test can build from a clean folder of its own.
RELEASE ?= build/release
ASAN := build/asan
TSAN := build/tsan
WINDOWS := build/windows
# The wine prefix the Windows tests run in, made once (scripts/wine-run).
export WINEPREFIX := $(abspath build/wine)
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
# Seconds a test may take when it sets no timeout of its own, so that no hang stalls make test.
TEST_TIMEOUT ?= 300
PREFIX ?= /usr/local
# The project's version, as CMakeLists.txt gives it, for the names of the packages.
VERSION := $(shell sed -nE 's/^project.zorbel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
DESTDIR ?=
# Ninja compiles every library's files at once, where make's generator waits for each library
# before the ones above it; a build folder made before keeps the generator it has.
export CMAKE_GENERATOR ?= Ninja
# What `make install` lays out under PREFIX, for `make uninstall` (the install test holds the two
# equal).
INSTALLED := bin/zorbel share/man/man1/zorbel.1.gz share/doc/zorbel/copyright \
  share/doc/zorbel/changelog.gz

.PHONY: all build run install uninstall deb windows windows-zip test test-kitty test-windows-keys deps build-deps deb-deps \
  windows-deps bench fuzz format clean
# One target at a time, so that two steps never run apt-get at once; each build is parallel
# inside (JOBS).
.NOTPARALLEL:

all: build

build-deps:
	@scripts/install-build-deps

deb-deps:
	@scripts/install-build-deps deb

windows-deps:
	@scripts/install-build-deps windows

deps:
	@scripts/install-test-deps

# The release build's two steps, for `make` and `make test`.
RELEASE_CONFIGURE = cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
RELEASE_BUILD = cmake --build $(RELEASE) -j $(JOBS)

build: build-deps
	$(RELEASE_CONFIGURE)
	$(RELEASE_BUILD)

# The Windows build's two steps, for `make windows` and `make test` (which adds its tests).
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release
WINDOWS_BUILD = cmake --build $(WINDOWS) -j $(JOBS)

windows: windows-deps
	$(WINDOWS_CONFIGURE)
	$(WINDOWS_BUILD) --target zorbel

windows-zip: windows
	@scripts/install-build-deps windows-zip
	scripts/windows-zip $(WINDOWS)/zorbel.exe $(WINDOWS)/zorbel-$(VERSION)-windows-x64.zip

run: build
	@$(RELEASE)/zorbel

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(RELEASE) --prefix '$(PREFIX)' --strip

# Only the files: the folders they were in may hold other programs' files. zorbel's own
# documentation folder goes too once it is empty.
uninstall:
	rm -f $(foreach file,$(INSTALLED),'$(DESTDIR)$(PREFIX)/$(file)')
	@docs='$(DESTDIR)$(PREFIX)/share/doc/zorbel'; [ ! -d "$$docs" ] || rmdir --ignore-fail-on-non-empty "$$docs"

deb: deb-deps build
	cpack --config $(RELEASE)/CPackConfig.cmake -B $(RELEASE)

# The release build (so that the end-to-end tests run what ships too), the thread build with its
# tests, the Windows build with its tests under wine and the main test build run side by side,
# the output of the first three kept and shown after the fourth's; then the main tests, once every
# binary they run is there. One wineserver serves every wine start of the run and is stopped at
# its end, whatever the end.
test: deps
	$(RELEASE_CONFIGURE)
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DZORBEL_TESTS=ON -DZORBEL_SANITIZER=address -DZORBEL_WERROR=ON \
	  -DZORBEL_RELEASE_BINARY=$(abspath $(RELEASE))/zorbel -DZORBEL_WINDOWS_BINARY=$(abspath $(WINDOWS))/zorbel.exe
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DZORBEL_TESTS=ON -DZORBEL_SANITIZER=thread -DZORBEL_WERROR=ON
	$(WINDOWS_CONFIGURE) -DZORBEL_TESTS=ON -DZORBEL_WERROR=ON
	scripts/wine-run --start; trap 'scripts/wine-run --stop' EXIT; \
	$(RELEASE_BUILD) > $(RELEASE)/build.log 2>&1 & release=$$!; \
	{ cmake --build $(TSAN) -j $(JOBS) --target keyboard_thread_tests host_thread_tests runtime_thread_tests \
	    dialogue_thread_tests command_thread_tests && \
	  ctest --test-dir $(TSAN) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) -L '_thread_tests$$'; } > $(TSAN)/test.log 2>&1 & \
	threads=$$!; \
	{ $(WINDOWS_BUILD) && \
	  ctest --test-dir $(WINDOWS) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS); } > $(WINDOWS)/test.log 2>&1 & \
	windows=$$!; \
	cmake --build $(ASAN) -j $(JOBS); built=$$?; \
	wait $$release; release=$$?; wait $$threads; threads=$$?; wait $$windows; windows=$$?; \
	cat $(RELEASE)/build.log $(TSAN)/test.log $(WINDOWS)/test.log; \
	[ $$built -eq 0 ] && [ $$release -eq 0 ] && [ $$threads -eq 0 ] && [ $$windows -eq 0 ] && \
	ctest --test-dir $(ASAN) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

# Not part of test: zorbel in a real kitty under Xvfb, keys pressed by xdotool (installs kitty,
# xvfb and xdotool the same way).
test-kitty: build
	scripts/test-kitty $(RELEASE)/zorbel

# Not part of test: zorbel.exe in wine's console window under Xvfb, keys pressed by xdotool, the
# screen read by the console_session helper of the Windows tests (installs xvfb and xdotool;
# the tests' googletest sources come with the test dependencies).
test-windows-keys: windows-deps deps
	$(WINDOWS_CONFIGURE) -DZORBEL_TESTS=ON
	$(WINDOWS_BUILD) --target zorbel zorbel_console_session
	scripts/test-windows-keys $(WINDOWS)/zorbel.exe $(WINDOWS)/tests/zorbel_console_session.exe

bench: build
	cmake --build $(RELEASE) -j $(JOBS) --target zorbel_bench
	$(RELEASE)/bench/zorbel_bench

fuzz:
	@scripts/install-test-deps clang-14 libclang-rt-14-dev
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DZORBEL_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS)
	FUZZ_BUILD=$(FUZZ) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
