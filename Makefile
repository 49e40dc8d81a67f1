# The two entry points of the project. Both prepare the machine first (scripts/bootstrap).
#   make run    build the agent, start the local reference service, run the health check under Wine
#               (agent arguments in ARGS, e.g. make run ARGS=-offline)
#   make test   build both presets and run every test suite
JOBS ?= $(shell nproc)
WIN32_BUILD := build/win32
NATIVE_BUILD := build/native

.PHONY: run test bootstrap build-win32 build-native

bootstrap:
	scripts/bootstrap

build-win32: bootstrap
	cmake --preset win32 >/dev/null
	cmake --build $(WIN32_BUILD) -j $(JOBS)

build-native: bootstrap
	cmake --preset native >/dev/null
	cmake --build $(NATIVE_BUILD) -j $(JOBS)

run: build-win32
	scripts/run-health-check $(ARGS)

# Both suites run even when the first fails; the target fails if either did.
test: build-native build-win32
	@status=0; \
	ctest --test-dir $(NATIVE_BUILD) --output-on-failure -j $(JOBS) --timeout 600 || status=1; \
	ctest --test-dir $(WIN32_BUILD) --output-on-failure -j $(JOBS) --timeout 1800 || status=1; \
	exit $$status
