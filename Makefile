# make run   - set up, build and start the editor
# make test  - set up, build and run every test
# make bench - build and run the performance benchmarks (build-bench, Release)
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/src/app/quillmarch-font-editor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench:
	@QFE_EXTRA_PACKAGES="python3 $$QFE_EXTRA_PACKAGES" bash scripts/deps.sh
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQFE_BUILD_BENCH=ON >/dev/null
	@cmake --build build-bench -j$(JOBS) --target qfe_benchmarks
	python3 bench/run.py --build-dir build-bench

clean:
	rm -rf $(BUILD)
