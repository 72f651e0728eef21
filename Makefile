# Front door. `make play` and `make test` are the two set-up commands; both install what is
# missing first.
.PHONY: deps play build test sanitize bench fuzz install package format check clean web serve test-web test-web-engines bench-web

CTEST_ARGS ?= --output-on-failure -j $(shell nproc)
PREFIX ?= /usr/local

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

play: build
	@scripts/play

test: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug
	@ctest --test-dir build/debug $(CTEST_ARGS)

sanitize: deps
	@cmake --preset asan-ubsan >/dev/null
	@cmake --build --preset asan-ubsan
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build/asan-ubsan $(CTEST_ARGS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@scripts/run-bench

fuzz:
	@scripts/install-deps --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/run-fuzz $(FUZZ_SECONDS)

# The game, its assets, a desktop entry and an icon under $(PREFIX) (bin/, share/).
install: build
	@cmake --install build/release --prefix "$(PREFIX)"

# A Debian package in build/release: apt install ./build/release/pelmora_*.deb
package: build
	@cd build/release && cpack -G DEB

# Applies .clang-format to our C++ sources; `scripts/check-format` only checks.
format:
	@scripts/check-format --fix

# The browser build (build/web/), a local server for it, its tests and figures.
web:
	@scripts/install-deps --web
	@scripts/build-web

serve: web
	@scripts/serve-web $(if $(HOST),--host) $(SERVE_ARGS)

test-web: web
	@scripts/test-web

# The same page in WebKitGTK and Firefox ESR (Debian's), under Xvfb.
test-web-engines: web
	@scripts/install-deps --web-engines
	@scripts/test-web-engines

bench-web: web
	@scripts/bench-web

clean:
	rm -rf build
