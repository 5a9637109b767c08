"""scripts/failed-test-output on a CTest log: for a GoogleTest program run as one CTest test, what
each failed case printed (and a case that never ended, as in a crash), not the passing cases nor
only the last lines of the whole run; for any other test, its last lines."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "failed-test-output")

GTEST_OUTPUT = """Running main() from gtest_main.cc
[ RUN      ] Tidy.Passes
tidy output
[       OK ] Tidy.Passes (1 ms)
[ RUN      ] Broken.Fails
broken.cpp:12: Failure
the reason it failed
[  FAILED  ] Broken.Fails (2 ms)
[ RUN      ] Later.Passes
[       OK ] Later.Passes (0 ms)
[ RUN      ] Crash.NeverEnds
about to crash
"""


def log_entry(name, output):
    return f'"{name}" start time: Dec 16 21:00 UTC\nOutput:\n' + "-" * 58 + f"\n{output}<end of output>\n"


class FailedTestOutput(unittest.TestCase):
    def run_on(self, failed, entries):
        with tempfile.TemporaryDirectory() as build:
            temporary = os.path.join(build, "Testing", "Temporary")
            os.makedirs(temporary)
            with open(os.path.join(temporary, "LastTestsFailed.log"), "w", encoding="utf-8") as listing:
                listing.writelines(f"{number}:{name}\n" for number, name in enumerate(failed, 1))
            with open(os.path.join(temporary, "LastTest.log"), "w", encoding="utf-8") as log:
                log.writelines(log_entry(name, output) for name, output in entries)
            done = subprocess.run([sys.executable, SCRIPT, build, "3"], capture_output=True, text=True, check=True)
            return done.stdout

    def test_each_failed_case_of_a_test_program_is_shown_with_what_it_printed(self):
        shown = self.run_on(["zenvar_x_tests_1_of_2"], [("zenvar_x_tests_1_of_2", GTEST_OUTPUT)])
        self.assertIn("the reason it failed", shown)
        self.assertIn("case Broken.Fails", shown)
        self.assertIn("case Crash.NeverEnds", shown)
        self.assertIn("about to crash", shown)
        self.assertNotIn("tidy output", shown)
        self.assertNotIn("Later.Passes", shown)

    def test_any_other_test_shows_its_last_lines(self):
        output = "".join(f"line {number}\n" for number in range(1, 6))
        shown = self.run_on(["shell_end_to_end"], [("shell_end_to_end", output), ("other", "not failed\n")])
        self.assertIn("line 5", shown)
        self.assertIn("line 3", shown)
        self.assertNotIn("line 2", shown)
        self.assertNotIn("not failed", shown)


if __name__ == "__main__":
    unittest.main()
