# Front door. `make play` and `make test` are the two set-up commands; both install what is
# missing first.
.PHONY: deps play build test sanitize tsan bench fuzz install package docs format check clean web serve test-web test-web-engines bench-web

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

# The tests that run worlds on several threads, under ThreadSanitizer (clang).
TSAN_TESTS ?= OnThreads|SeveralThreads|WorldHandles
tsan: deps
	@scripts/install-deps --tsan
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan --target engine_tests app_tests pelmora
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir build/tsan -R '$(TSAN_TESTS)' $(CTEST_ARGS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@scripts/run-bench

fuzz:
	@scripts/install-deps --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/run-fuzz $(FUZZ_SECONDS)

# The game, its assets, a desktop entry and an icon under $(PREFIX) (bin/, share/), and the
# library for other games (include/pelmora/, lib/, lib/cmake/Pelmora/).
install: build
	@cmake --install build/release --prefix "$(PREFIX)"

# Two Debian packages in build/release, the game (pelmora) and the library (pelmora-dev), each
# checked by lintian: apt install ./build/release/pelmora_*.deb ./build/release/pelmora-dev_*.deb
package: build
	@cd build/release && rm -f pelmora*.deb && cpack -G DEB
	@scripts/check-packages build/release

# The API reference of the installed headers in build/docs/html (Doxygen).
docs: build
	@scripts/install-deps --docs
	@scripts/build-docs build/release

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
