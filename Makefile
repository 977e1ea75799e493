# Korvi: `make run` builds and starts the application, `make test` builds and runs every test
# (each alone, then each test program whole); its build checks every link with link-time
# type merging, so that two different types of one name fail the build (`make odr-check`
# builds only that far).
ARGS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps configure-release configure-test build-release build-test run test odr-check bench install clean

deps:
	@scripts/install-deps

configure-release: deps
	@cmake -S . -B build/release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVI_BUILD_TESTS=OFF >/dev/null

configure-test: deps
	@cmake -S . -B build/test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=ON -DKORVI_ODR_CHECK=ON \
	  -DKORVI_BUILD_BENCH=OFF >/dev/null

build-release: configure-release
	@cmake --build build/release -j $(JOBS)

build-test: configure-test
	@cmake --build build/test -j $(JOBS)

run: build-release
	build/release/Brenlow/Korvi $(ARGS)

# Each run makes the outside programs' fixtures afresh, once (testing/shared_fixtures.h).
test: build-test
	rm -rf build/test/shared-fixtures
	cd build/test && ctest --output-on-failure -j $(JOBS) || { cd ../.. && scripts/failed-tests; exit 8; }

odr-check: build-test

bench: build-release
	@for b in build/release/bench/bench_* build/release/bench/*/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; \
	done; true

# Installs the programs under PREFIX (default /usr/local): Korvi with its
# desktop entry, icon and image types, and the Quick Action's Dolphin service
# menu and Nemo actions. The desktop's caches are refreshed where their tools
# are installed.
PREFIX ?= /usr/local
install: build-release
	@cmake --install build/release --prefix $(PREFIX)
	@if command -v update-mime-database >/dev/null; then update-mime-database $(PREFIX)/share/mime; fi
	@if command -v update-desktop-database >/dev/null; then update-desktop-database -q $(PREFIX)/share/applications; fi
	@if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t -f $(PREFIX)/share/icons/hicolor; fi

clean:
	rm -rf build
