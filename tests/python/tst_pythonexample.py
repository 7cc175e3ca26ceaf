# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""The Python example runs: three rows, progress that moves, pause and resume
on double-click (exampledriver.py plays the user)."""

import os
import subprocess
import sys
import tempfile
import unittest

from velmoratest import PYQT, TIMEOUT_MS, main


class ExampleTest(unittest.TestCase):

    def test_example(self):
        example = os.environ["VELMORAUI_PYTHON_EXAMPLE"]
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
            if PYQT != "PyQt6":
                # The example says: the same code with the other PyQt named.
                with open(example) as source:
                    text = source.read().replace("PyQt6", PYQT)
                example = os.path.join(scratch, os.path.basename(example))
                with open(example, "w") as copy:
                    copy.write(text)
            driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "exampledriver.py")
            done = subprocess.run([sys.executable, driver, example],
                                  stderr=subprocess.PIPE, timeout=3 * TIMEOUT_MS / 1000)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))


if __name__ == "__main__":
    main()
