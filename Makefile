# Shortcuts for the two entry points (scripts/main-job, scripts/test-all); both prepare the
# machine first. Agent arguments for `make run` go in ARGS, e.g. make run ARGS=-offline.
.PHONY: run test
run:
	scripts/main-job $(ARGS)
test:
	scripts/test-all
