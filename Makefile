# The two commands of the README, the sanitizer run CI adds, the score
# service, installing and packaging, and the long checks run by hand (soak,
# fuzzing).
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
PACKAGE_DIR ?= build-package
CTEST_ARGS ?= --output-on-failure -j2

.PHONY: bootstrap build run install package scores-server test test-sanitize soak fuzz clean

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)

# Plays the game: the program runs in the build folder, beside Data/.
run: build
	cd $(BUILD_DIR) && ./zendrik $(ARGS)

# Installs the game and the score service under PREFIX (default
# /usr/local): the program in bin/, the data in share/games/zendrik/Data.
PREFIX ?= /usr/local
INSTALLED_TARGETS = zendrik zendrik-scores game_archives icons packaging_docs
install: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) --target $(INSTALLED_TARGETS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian packages zendrik and zendrik-scores in $(PACKAGE_DIR), built
# for /usr with the game in /usr/games as Debian's games are.
package: bootstrap
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DZENDRIK_INSTALL_BINDIR=games
	cmake --build $(PACKAGE_DIR) --target $(INSTALLED_TARGETS)
	cd $(PACKAGE_DIR) && cpack

# Builds and starts the online score service (server/README.md): port 8642,
# the scores in scores.sqlite here. Ctrl-C stops it.
scores-server: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) --target zendrik-scores
	$(BUILD_DIR)/server/zendrik-scores --port 8642 --db scores.sqlite

test: build
	ctest --test-dir $(BUILD_DIR) $(CTEST_ARGS)

test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENDRIK_SANITIZE=ON
	cmake --build $(SANITIZE_DIR)
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	ctest --test-dir $(SANITIZE_DIR) $(CTEST_ARGS)

# An hour of game time (SOAK_MINUTES) of a random player under the
# sanitizers: no report, no error, flat memory.
SOAK_MINUTES ?= 60
soak: bootstrap
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENDRIK_SANITIZE=ON
	cmake --build $(SANITIZE_DIR)
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	tests/app/Soak.sh $(SANITIZE_DIR)/zendrik $(SANITIZE_DIR) $(SOAK_MINUTES)

# Builds the libFuzzer targets with clang in their own folder and runs each
# for FUZZ_SECONDS seconds on its seeds; fails on any finding.
fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DZENDRIK_FUZZ=ON
	cmake --build $(FUZZ_DIR) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUILD_DIR=$(FUZZ_DIR) fuzz/run.sh

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
