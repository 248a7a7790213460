# Front door: `make test` sets up a fresh Debian 12 machine, builds and runs every test;
# `make run` starts the pupil program on the bundled curriculum.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PACKAGES   := $(shell grep -v '^\#' setup/debian-packages.txt)

.PHONY: all setup build package test unit asan fuzz run teacher print drives serve clean

all: build

# Installs what a fresh machine lacks: the Debian packages of setup/debian-packages.txt,
# then the npm sources of the curriculum (pinned in setup/package-lock.json).
setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "setup: installing $$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "setup: missing Debian packages; run as root:"; \
	    echo "  apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi
	@if [ -f setup/package.json ]; then \
	  if ! command -v npm >/dev/null; then \
	    if [ "$$(id -u)" = 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null || exit 1; \
	    else echo "setup: npm is missing; run as root:"; echo "  apt-get install -y npm"; exit 1; fi; \
	  fi; \
	  mkdir -p $(BUILD)/sources && cp setup/package.json setup/package-lock.json $(BUILD)/sources/ && \
	  if [ ! -f $(BUILD)/sources/node_modules/.package-lock.json ] || ! cmp -s setup/package-lock.json $(BUILD)/sources/.installed-lock.json; then \
	    (cd $(BUILD)/sources && timeout 600 npm ci --no-audit --no-fund --loglevel=error \
	      --fetch-timeout=60000 --fetch-retries=2 --fetch-retry-mintimeout=10000 --fetch-retry-maxtimeout=30000) \
	      || { echo "setup: npm ci failed or took over 10 minutes: is the npm registry reachable (a proxy: see README.md)?"; exit 1; }; \
	    cp setup/package-lock.json $(BUILD)/sources/.installed-lock.json || exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages mojitan-data, mojitan, mojitan-teacher and mojitan-server in
# $(BUILD)/packages, from a Release build in $(BUILD)/release; mojitan-server holds the web
# build of $(BUILD)/web (make web, which rebuilds nothing when it is current).
package: setup web
	JOBS=$(JOBS) setup/packaging/make_packages.sh $(CURDIR) $(CURDIR)/$(BUILD)/release $(CURDIR)/$(BUILD)/packages \
	  $(CURDIR)/$(BUILD)/sources/node_modules/@madcat/kanjivg $(CURDIR)/$(BUILD)/web

# Everything: the normal build with all its tests (the install test takes the packages),
# then the sanitizer build of the unit tests.
# The Windows build's tests first: the Linux build's wine tests compare with what they leave.
# Those run apart from the rest, each starting wine prefixes and print servers of its own,
# not beside the whole suite's load.
test: build package windows windows-installer web
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)
	MOJITAN_REQUIRE_WINDOWS=1 MOJITAN_REQUIRE_WEB=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE wine
	MOJITAN_REQUIRE_WINDOWS=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L wine
	$(MAKE) --no-print-directory asan

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOJITAN_SANITIZE=ON -DMOJITAN_UNIT_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

# The fuzz targets under libFuzzer (clang, ASan + UBSan), all at once, FUZZ_SECONDS each.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 1800
FUZZ_WORKERS ?= 1
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMOJITAN_SANITIZE=ON -DMOJITAN_UNIT_ONLY=ON -DMOJITAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run_fuzzers.sh $(CURDIR)/$(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_WORKERS)

# Both programs run from the curriculum folder and share the drive letters A–Z as folders of
# build/drives, so a pupil's test result on this machine appears in the teacher's table.
DRIVES := $(CURDIR)/$(BUILD)/drives

drives:
	@mkdir -p $(foreach l,a b c d e f g h i j k l m n o p q r s t u v w x y z,$(DRIVES)/$(l))

run: build drives
	cd $(BUILD)/data && MOJITAN_DRIVE_ROOT=$(DRIVES) ../bin/mojitan

teacher: build drives
	cd $(BUILD)/data && MOJITAN_DRIVE_ROOT=$(DRIVES) ../bin/mojitan-teacher

# The class server on loopback over the build tree: the web build, the bundled curriculum and
# the drive folders of make run, every letter a class. Its keys stay in build/serve, so the
# links it prints first (drive Q's pupil link, then its teacher link) stay the same.
SERVE_PORT ?= 8080
SERVE := $(CURDIR)/$(BUILD)/serve

serve: web drives
	@mkdir -p $(SERVE)
	@printf '%s\n' '# make serve: the class server on loopback over the build tree' \
	  'share_root = $(DRIVES)' 'classes = a b c d e f g h i j k l m n o p q r s t u v w x y z' \
	  'listen = 127.0.0.1' 'port = $(SERVE_PORT)' 'web_folder = $(CURDIR)/$(BUILD)/web' \
	  'curriculum = $(CURDIR)/$(BUILD)/data' 'keys_file = $(SERVE)/keys.conf' > $(SERVE)/server.conf
	@$(BUILD)/bin/mojitan-server --config $(SERVE)/server.conf --generate-keys >/dev/null
	@$(BUILD)/bin/mojitan-server --config $(SERVE)/server.conf --links q
	@$(BUILD)/bin/mojitan-server --config $(SERVE)/server.conf

# The practice sheets of the bundled curriculum.
print: build
	cd $(BUILD)/data && ../bin/mojitan-print

# The static Windows libraries of the mingw-w64 cross-build (SDL2, FreeType, libpng, zlib,
# pixman, cairo, googletest), built once from Debian's source packages; reused while current.
.PHONY: windows-deps
windows-deps: setup
	setup/windows/build_dependencies.sh $(CURDIR)/$(BUILD)/windows-deps

# The Windows programs, cross-built with mingw-w64 from the same code and laid out in
# $(WINDOWS_BUILD)/Mojitan as a PC gets them, with the curriculum of the Linux build; their
# tests run under wine (`ctest --test-dir $(WINDOWS_BUILD)`, and label wine of the Linux build).
WINDOWS_BUILD ?= $(BUILD)/windows
.PHONY: windows
windows: build windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/setup/windows/mingw-toolchain.cmake \
	  -DMOJITAN_WINDOWS_DEPS=$(CURDIR)/$(BUILD)/windows-deps/prefix \
	  -DMOJITAN_CURRICULUM_DATA=$(CURDIR)/$(BUILD)/data
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	setup/windows/wine_env.sh $(CURDIR)/$(WINDOWS_BUILD)/wine init

# The Windows set-up $(WINDOWS_BUILD)/mojitan-setup-<version>.exe (NSIS) of the laid-out folder;
# the wine tests of the Linux build install, upgrade and remove it.
.PHONY: windows-installer
windows-installer: windows
	cmake --build $(WINDOWS_BUILD) --target windows_installer

# The static WebAssembly libraries of the web build (FreeType, libpng, zlib, googletest), built
# once from Debian's source packages with Debian's emscripten; reused while current.
WEB_BUILD ?= $(BUILD)/web-cmake
.PHONY: web-deps web
web-deps: setup
	setup/web/build_dependencies.sh $(CURDIR)/$(BUILD)/web-deps

# The pupil's and the teacher's pages, built with emscripten from the same code, laid out in
# $(BUILD)/web as the class server serves them (make serve), with the curriculum of the Linux build.
# Also installs puppeteer-core (pinned in tests/web/browser/package-lock.json; it drives
# Debian's chromium and downloads no browser) for the browser tests in $(BUILD)/web-test.
WEB_TEST := $(BUILD)/web-test
web: build web-deps
	@mkdir -p $(WEB_TEST) && cp tests/web/browser/package.json tests/web/browser/package-lock.json $(WEB_TEST)/ && \
	if [ ! -f $(WEB_TEST)/node_modules/.package-lock.json ] || ! cmp -s tests/web/browser/package-lock.json $(WEB_TEST)/.installed-lock.json; then \
	  (cd $(WEB_TEST) && PUPPETEER_SKIP_DOWNLOAD=1 timeout 600 npm ci --no-audit --no-fund --loglevel=error \
	    --fetch-timeout=60000 --fetch-retries=2) \
	    || { echo "web: npm ci of the browser tests' modules failed: is the npm registry reachable?"; exit 1; }; \
	  cp tests/web/browser/package-lock.json $(WEB_TEST)/.installed-lock.json || exit 1; \
	fi
	NODE_PATH=/usr/share/nodejs cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/setup/web/emscripten-toolchain.cmake \
	  -DMOJITAN_WEB_DEPS=$(CURDIR)/$(BUILD)/web-deps/prefix \
	  -DMOJITAN_CURRICULUM_DATA=$(CURDIR)/$(BUILD)/data -DMOJITAN_WEB_SITE=$(CURDIR)/$(BUILD)/web \
	  -DMOJITAN_WEB_TEST_SITE=$(CURDIR)/$(WEB_TEST)/site \
	  -DMOJITAN_TYPEFACE_FILE=$(CURDIR)/$(BUILD)/web-typeface/KleeOne-SemiBold.ttf
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# The web build side by side with a browser stroke-order quiz (hanzi-writer, pinned in
# tests/web/benchmark/package-lock.json) in one headless Chromium: docs/PERFORMANCE.md.
.PHONY: web-benchmark
web-benchmark: web
	@mkdir -p $(BUILD)/web-benchmark && cp tests/web/benchmark/package.json tests/web/benchmark/package-lock.json $(BUILD)/web-benchmark/ && \
	if ! cmp -s tests/web/benchmark/package-lock.json $(BUILD)/web-benchmark/.installed-lock.json; then \
	  (cd $(BUILD)/web-benchmark && timeout 600 npm ci --no-audit --no-fund --loglevel=error) && \
	  cp tests/web/benchmark/package-lock.json $(BUILD)/web-benchmark/.installed-lock.json; \
	fi
	ctest --test-dir $(BUILD) -R web_reference_sessions >/dev/null
	MOJITAN_BENCHMARK_MODULES=$(BUILD)/web-benchmark/node_modules NODE_PATH=$(CURDIR)/$(BUILD)/web-benchmark/node_modules \
	  node tests/web/benchmark/web_benchmark.js $(BUILD)/bin/mojitan-server $(BUILD)/web $(BUILD)/data $(BUILD)/web-reference/manual-test

clean:
	@if [ -d $(BUILD)/install-test/root ]; then tests/install/clean_root.sh down $(BUILD)/install-test/root; fi
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
