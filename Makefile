# Thin wrapper over CMake; the build lives in build/.
BUILD_DIR := build
JOBS := 2
# CI sets PEBBLON_WERROR=ON so that a warning fails the build.
PEBBLON_WERROR ?= OFF

.PHONY: all setup configure build test match bench

all: build

setup:
	@bash scripts/setup.sh

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DPEBBLON_WERROR=$(PEBBLON_WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test:
	@$(MAKE) --no-print-directory setup
	@$(MAKE) --no-print-directory build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# A short match of the player against the match runner's baseline player.
match:
	@$(MAKE) --no-print-directory setup
	@$(MAKE) --no-print-directory build
	@BUILD_DIR=$(BUILD_DIR) bash scripts/demo_match.sh

bench: build
	@$(BUILD_DIR)/bench/pebblon-bench
