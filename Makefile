# Thin wrapper over CMake: `make run` starts the program, `make test` runs every test.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?= 0
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKESTROVA_SANITIZE=$(if $(filter 1,$(SANITIZE)),ON,OFF)
ifeq ($(CI),true)
CMAKE_FLAGS += -DKESTROVA_WERROR=ON
endif

.PHONY: all deps configure build run test package bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: running the command-line demonstration instead of the desktop program."; \
	  $(BUILD)/src/cli/kestrova-cli demo; \
	else \
	  $(BUILD)/src/ui/kestrova; \
	fi

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package in $(BUILD)/: the screen tests run first, as they take the guide's pictures.
package: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -L ui -j $(JOBS) --output-on-failure || \
	  (echo "The screen tests failed: no package."; exit 1)
	@cd $(BUILD) && cpack --config CPackConfig.cmake

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BUILD_BENCH=ON -DKESTROVA_BUILD_UI=OFF -DKESTROVA_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)

clean:
	@rm -rf $(BUILD) $(BUILD)-bench
