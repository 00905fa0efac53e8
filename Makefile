# Entry points: `make run`, `make test`, `make bench`; `make asan`, `make tsan`
# and `make fuzz` build and test in folders of their own.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Tests at once: most of a test's time is waiting (window timers, servers'
# bounds, the disk), so CI runs more of them than there are processors.
TEST_JOBS ?= $(JOBS)

.PHONY: all deps configure build run test bench clean asan tsan fuzz odr release

all: build

deps:
	@JUV_BUILD_DIR=$(BUILD) bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# `make run` builds what it starts: the program and the tool that lays out the
# demonstration root, not the tests.
RUN_TARGETS := juv_util juv_make_demo_root

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@bash scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)

# A packager's optimised build, in a folder of its own; its tests need the
# tools the dependency script puts into that build folder.
release: deps
	@JUV_BUILD_DIR=build-release bash scripts/install-deps.sh
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build-release && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Sanitizer runs. The suppression files say why each entry is there.
SAN_DIR := $(CURDIR)/scripts/sanitizers
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$(SAN_DIR)/asan.supp \
  LSAN_OPTIONS=suppressions=$(SAN_DIR)/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TSAN_OPTIONS=suppressions=$(SAN_DIR)/tsan.supp:halt_on_error=1:second_deadlock_stack=1
# ThreadSanitizer cannot see inside the uninstrumented Qt, so it runs the
# tests of the table, SQL and table-access layers and the tournament's
# refresh threads, where the threads are.
TSAN_TESTS := plat_table_test plat_sql_test fw_access_test util_tournament_test
space := $(subst ,, )

asan: deps
	@JUV_BUILD_DIR=build-asan bash scripts/install-deps.sh
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJUV_SANITIZE=address >/dev/null
	@$(SAN_ENV) cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(SAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

tsan: deps
	@JUV_BUILD_DIR=build-tsan bash scripts/install-deps.sh
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJUV_SANITIZE=thread >/dev/null
	@$(SAN_ENV) cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	@cd build-tsan && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -L '^($(subst $(space),|,$(TSAN_TESTS)))$$'

# One-definition check: the programs linked once more with link-time
# optimisation, from the objects of the ordinary build, which fails on two
# different types of one name (-Werror=odr). The test build then compiles
# only what the programs do not use.
ODR_TARGETS := juv_util juv_upd juv_jobtest

odr: configure
	@cmake --build $(BUILD) -j $(JOBS) --target odr
	@echo "One-definition check passed: $(ODR_TARGETS)"

# Each fuzz target for FUZZ_SECONDS, on its saved corpus and what earlier
# runs found (build-fuzz/corpus). A crash, hang or damage is left as a file
# in build-fuzz; once fixed, it goes into fuzz/corpus/<target> for the
# replay, and until then waits in fuzz/corpus-pending/<target>.
FUZZ_TARGETS := table_fuzz ntx_fuzz cdx_fuzz vtab_fuzz layout_fuzz xlsx_fuzz xls_fuzz tab_text_fuzz expr_fuzz order_keys_fuzz cdx_leaf_fuzz table_index_fuzz
FUZZ_SECONDS ?= 600

fuzz:
	@bash scripts/install-deps.sh fuzz
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJUV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t && \
	  build-fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=build-fuzz/$$t- build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD)
