# make run     - set up, build and start the editor
# make test    - set up, build and run every test
# make bench   - build and run the performance benchmarks (build-bench, Release)
#                against plain Qt programs; BENCH_ARGS goes to bench/run.py
# make package - build the Debian package of both programs (build-package,
#                Release) and check it with lintian
# make clean   - remove the build folders these targets make
BUILD ?= build
BENCH_BUILD ?= build-bench
PACKAGE_BUILD ?= build-package
JOBS ?= 2
BENCH_ARGS ?=
CMAKE_FLAGS ?=

# Configures quietly; when configuring fails, its whole output is shown.
configure_quietly = log="$$(cmake $(1) 2>&1)" || { printf '%s\n' "$$log" >&2; exit 1; }

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@$(call configure_quietly,-S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/src/app/quillmarch-font-editor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench:
	@QFE_EXTRA_PACKAGES="python3 $$QFE_EXTRA_PACKAGES" bash scripts/deps.sh
	@$(call configure_quietly,-S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQFE_BUILD_BENCH=ON)
	@cmake --build $(BENCH_BUILD) -j$(JOBS) --target qfe_benchmarks
	python3 bench/run.py --build-dir $(BENCH_BUILD) $(BENCH_ARGS)

package:
	@PACKAGE_BUILD="$(PACKAGE_BUILD)" JOBS="$(JOBS)" bash scripts/package.sh

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(PACKAGE_BUILD)
