# Front door: `make play` builds and starts the game, `make test` builds and runs the tests.
# Both install whatever system packages are missing first.
PRESET ?= default
JOBS ?= $(shell nproc)
CLIENT := build/$(PRESET)/bin/blastgrid

.PHONY: deps configure build test play fuzz format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

play: build
	@if [ -x "$(CLIENT)" ]; then exec "$(CLIENT)" $(ARGS); \
	else echo "make play: the build did not produce $(CLIENT)" >&2; exit 1; fi

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers.sh build/fuzz/fuzz $(or $(FUZZ_SECONDS),30)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
