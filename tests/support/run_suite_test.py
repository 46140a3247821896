#!/usr/bin/env python3
"""Checks run_suite.py on a program of suites with known outcomes.

usage: run_suite_test.py <run_suite.py> <fixture program>
"""
import os
import subprocess
import sys

RUNNER, PROGRAM = sys.argv[1], sys.argv[2]

# suite, NORV_GTEST_SKIP, exit status, texts the output must hold, texts it must not
CASES = [
    ("AllPass", "", 0, ["[  PASSED  ] 2 tests"], ["alone"]),
    ("OneFails", "", 1, ["failed alone: OneFails.Fails (status 1)", "[       OK ] OneFails.After"],
     ["OneFails.Before (status", "OneFails.After (status"]),
    # The abort ends the suite's process; the test after it still runs, alone.
    ("OneAborts", "", 1, ["failed alone: OneAborts.Aborts", "[       OK ] OneAborts.After"],
     ["OneAborts.After (status"]),
    ("SharedState", "", 1, ["every test passes alone"], ["failed alone"]),
    ("AllSkipped", "", 77, ["[  SKIPPED ] 2 tests"], []),
    # Left out by name, by a pattern, or the whole suite; patterns of other suites do not
    # touch it.
    ("OneFails", "Other.*:OneFails.Fails", 0, ["[  PASSED  ] 2 tests"], ["alone"]),
    ("OneFails", "*.Fa*", 0, ["[  PASSED  ] 2 tests"], ["alone"]),
    ("AllPass", "AllPass.*", 77, ["every test left out"], ["PASSED"]),
    ("AllPass", "*Pass.*", 77, ["every test left out"], ["PASSED"]),
    ("AllPass", "AllPass.F*", 0, ["[  PASSED  ] 1 test"], []),
    ("OneFails", "AllPass.*", 1, ["failed alone: OneFails.Fails"], []),
]

failures = 0
for suite, skip, status, wanted, unwanted in CASES:
    env = dict(os.environ, NORV_GTEST_SKIP=skip)
    run = subprocess.run([sys.executable, RUNNER, PROGRAM, suite], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = run.stdout.decode("utf-8", "replace")
    problems = []
    if run.returncode != status:
        problems.append(f"exit status {run.returncode}, not {status}")
    problems += [f"lacks {text!r}" for text in wanted if text not in output]
    problems += [f"holds {text!r}" for text in unwanted if text in output]
    if problems:
        failures += 1
        print(f"FAIL {suite} (skip {skip!r}): " + "; ".join(problems) + "\n" + output)
    else:
        print(f"ok   {suite} (skip {skip!r})")
sys.exit(1 if failures else 0)
