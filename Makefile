# Thin wrapper over CMake; the build lives in build/.
BUILD_DIR := build
JOBS := 2

.PHONY: all setup configure build test match bench

all: build

setup:
	@bash scripts/setup.sh

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test:
	@$(MAKE) --no-print-directory setup
	@$(MAKE) --no-print-directory build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# A match between two players when the match runner is there; otherwise the
# player on a short scripted conversation.
match:
	@$(MAKE) --no-print-directory setup
	@$(MAKE) --no-print-directory build
	@if [ -f scripts/demo_match.sh ]; then BUILD_DIR=$(BUILD_DIR) bash scripts/demo_match.sh; \
	else PEBBLON=$(BUILD_DIR)/pebblon bash scripts/demo_conversation.sh; fi

bench: build
	@if [ -x $(BUILD_DIR)/bench/pebblon-bench ]; then $(BUILD_DIR)/bench/pebblon-bench; \
	else echo "pebblon-bench is not built yet"; fi
