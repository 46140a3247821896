#!/usr/bin/env python3
"""Runs one GoogleTest suite of a test program in one process, as CTest's test of that suite.

usage: run_suite.py <test program> <suite>

A process per test costs its start and, under the sanitizers, the leak check at its exit: a
quarter of a CPU second each, more than most tests. So a suite runs in one process. When that
run fails, every test of the suite runs again alone, each in a process of its own, so that a
failure is named by its test, and a test after one that aborted the process still runs. The
suite fails if its run failed, whether or not some test also fails alone.

NORV_GTEST_SKIP: GoogleTest patterns of tests to leave out ("A.*:B.C*").
Exit status 77 when no test passed: every one was skipped or left out.
"""
import fnmatch
import os
import re
import subprocess
import sys

SKIPPED_EXIT = 77


def skipped_in(suite):
    """The patterns of NORV_GTEST_SKIP that can match a test of the suite."""
    return [pattern for pattern in os.environ.get("NORV_GTEST_SKIP", "").split(":")
            if pattern and ("." not in pattern
                            or fnmatch.fnmatchcase(suite, pattern.split(".", 1)[0]))]


def test_filter(suite):
    """The suite's tests but those NORV_GTEST_SKIP names."""
    skip = skipped_in(suite)
    return suite + ".*" + ("-" + ":".join(skip) if skip else "")


def run(program, gtest_filter):
    """Runs the program on the filter, echoing its output; returns (exit status, output)."""
    process = subprocess.run([program, "--gtest_filter=" + gtest_filter], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    output = process.stdout.decode("utf-8", "replace")
    sys.stdout.write(output)
    sys.stdout.flush()
    return process.returncode, output


def listed_tests(program, gtest_filter):
    """The full names of the tests the filter selects, in the program's order."""
    listing = subprocess.run([program, "--gtest_list_tests", "--gtest_filter=" + gtest_filter],
                             stdout=subprocess.PIPE, check=True).stdout.decode("utf-8", "replace")
    names = []
    suite = ""
    for line in listing.splitlines():
        if not line.strip():
            continue
        name = line.split("#", 1)[0].strip()
        if line.startswith(" "):
            names.append(suite + name)
        else:
            suite = name
    return names


def count(output, label):
    found = re.search(r"^\[  " + label + r" *\] (\d+) tests?", output, re.MULTILINE)
    return int(found.group(1)) if found else 0


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    program, suite = sys.argv[1], sys.argv[2]
    if any(pattern.endswith(".*") and "." not in pattern[:-2] for pattern in skipped_in(suite)):
        print(f"{suite}: every test left out (NORV_GTEST_SKIP)")
        return SKIPPED_EXIT
    gtest_filter = test_filter(suite)
    status, output = run(program, gtest_filter)
    if status == 0:
        if count(output, "PASSED") == 0:
            return SKIPPED_EXIT
        return 0

    print(f"\n=== {suite}: the suite's run ended with status {status}; each test again alone ===",
          flush=True)
    failed_alone = []
    for name in listed_tests(program, gtest_filter):
        alone, _ = run(program, name)
        if alone != 0:
            failed_alone.append(f"{name} (status {alone})")
    if failed_alone:
        print(f"=== {suite}: failed alone: " + ", ".join(failed_alone), flush=True)
    else:
        print(f"=== {suite}: every test passes alone; the failure comes from tests sharing one "
              "process (state one leaves for the next, or a report at the process's exit)",
              flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
