# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""What the Python tests share: the PyQt under test, one application, the
table's visible state, real double-clicks and captured debug messages.

ctest sets VELMORAUI_PYQT (PyQt5 or PyQt6) and PYTHONPATH to the built or
installed package, and VELMORAUI_TABLESCRIPT to the C++ helper that runs the
same calls on the C++ table.
"""

import importlib
import json
import os
import re
import subprocess
import sys
import unittest

PYQT = os.environ.get("VELMORAUI_PYQT", "PyQt6")
QtCore = importlib.import_module(PYQT + ".QtCore")
QtWidgets = importlib.import_module(PYQT + ".QtWidgets")
QtTest = importlib.import_module(PYQT + ".QtTest")
uic = importlib.import_module(PYQT + ".uic")
sip = importlib.import_module(PYQT + ".sip")
Qt = QtCore.Qt
QTest = QtTest.QTest

from VelmoraUI.QtVelmora import MyQDownloadTable  # noqa: E402


def _checkWhatIsLoaded():
    # The package and the library must be the ones under test (the build tree
    # or an installation), never another copy that happens to be found.
    site = os.environ.get("VELMORAUI_SITE")
    module = sys.modules[MyQDownloadTable.__module__].__file__
    if site and not os.path.realpath(module).startswith(os.path.realpath(site) + os.sep):
        raise ImportError("%s is not under %s" % (module, site))
    libraryDir = os.environ.get("VELMORAUI_LIBRARY_DIR")
    if libraryDir and os.path.exists("/proc/self/maps"):
        with open("/proc/self/maps") as maps:
            mapped = {line.split(None, 5)[-1].strip() for line in maps if "libVelmoraUI" in line}
        expected = os.path.realpath(libraryDir)
        if not mapped or any(os.path.dirname(os.path.realpath(path)) != expected
                             for path in mapped):
            raise ImportError("libVelmoraUI comes from %s, not %s" % (sorted(mapped), expected))


_checkWhatIsLoaded()

# Generous: CI may be a loaded two-core machine.
TIMEOUT_MS = 20000


def flagsValue(flags):
    """An item's flags as an int, on PyQt5 (int-like) and PyQt6 (enum.Flag)."""
    return flags.value if hasattr(flags, "value") else int(flags)


def optionalInt(value):
    return None if value is None else int(value)


def describe(table, results=()):
    """What the table shows, in the shape that the C++ helper prints."""
    headers = []
    for column in range(table.columnCount()):
        header = table.horizontalHeaderItem(column)
        headers.append(None if header is None else header.text())
    cells = []
    for row in range(table.rowCount()):
        line = []
        for column in range(table.columnCount()):
            cell = table.item(row, column)
            if cell is None:
                line.append(None)
                continue
            line.append({
                "text": cell.text(),
                "check": optionalInt(cell.data(Qt.ItemDataRole.CheckStateRole)),
                "progress": optionalInt(cell.data(Qt.ItemDataRole.UserRole)),
                "flags": flagsValue(cell.flags()),
            })
        cells.append(line)
    return {
        "rows": table.rowCount(),
        "columns": table.columnCount(),
        "headers": headers,
        "cells": cells,
        "operations": [table.GetOperation(row) for row in range(-1, table.rowCount() + 2)],
        "results": list(results),
    }


_TRACE_ADDRESS = re.compile(r'^(Row: -?\d+ +)"[0-9a-f]*[1-9a-f][0-9a-f]*"')


class DebugCapture:
    """Collects the debug messages written while it is active, with the cell
    address of a status trace line replaced by "<cell>" as the helper does."""

    def __init__(self):
        self.messages = []

    def _handle(self, kind, context, message):
        if kind == QtCore.QtMsgType.QtDebugMsg:
            self.messages.append(_TRACE_ADDRESS.sub(r'\1"<cell>"', message))
        else:
            sys.stderr.write(message + "\n")

    def __enter__(self):
        self._previous = QtCore.qInstallMessageHandler(self._handle)
        return self

    def __exit__(self, *exc):
        QtCore.qInstallMessageHandler(self._previous)
        return False


def runCpp(size, calls):
    """The same calls on the C++ table, through the helper."""
    script = json.dumps({"table": list(size), "calls": calls})
    done = subprocess.run([os.environ["VELMORAUI_TABLESCRIPT"]], input=script.encode(),
                          stdout=subprocess.PIPE, check=True, timeout=TIMEOUT_MS / 1000)
    return json.loads(done.stdout)


def pluginText(what):
    """What the Designer plugin gives Designer: "dom-xml", the widget-box
    description of a new table, or "include-file", its header."""
    done = subprocess.run([os.environ["VELMORAUI_TABLESCRIPT"], "--" + what],
                          stdout=subprocess.PIPE, check=True, timeout=TIMEOUT_MS / 1000)
    return done.stdout.decode()


def showTable(table, size=(640, 240)):
    """Shows the table's window at size (None: the size it has)."""
    if size is not None:
        table.resize(*size)
    table.show()
    if not QTest.qWaitForWindowExposed(table.window()):
        raise AssertionError("the table's window was never exposed")


def doubleClick(table, row, column=1):
    """A real double-click on the centre of the cell."""
    doubleClickAt(table.viewport(), table.visualItemRect(table.item(row, column)).center())


def doubleClickAt(viewport, centre):
    """A real double-click, as a mouse delivers it: press and release, then
    the double-click press and its release. Takes the viewport alone, so that
    the caller need not hold a reference to the table."""
    button, none = Qt.MouseButton.LeftButton, Qt.KeyboardModifier.NoModifier
    QTest.mousePress(viewport, button, none, centre)
    QTest.mouseRelease(viewport, button, none, centre)
    QTest.mouseDClick(viewport, button, none, centre)
    if not sip.isdeleted(viewport):
        QTest.mouseRelease(viewport, button, none, centre)


def openGuard(table):
    """Opens the double-click guard the way its timer does, for tests that
    are not about the timing."""
    QtCore.QMetaObject.invokeMethod(table, "stDisableDoubleClick")


def waitFor(condition, timeout=TIMEOUT_MS):
    """Runs the event loop until condition() holds; False on time-out."""
    timer = QtCore.QElapsedTimer()
    timer.start()
    while not condition():
        if timer.elapsed() > timeout:
            return False
        QTest.qWait(10)
    return True


# The QApplication, once main() has made it; kept to the end of the process.
app = None


def main():
    # The application is made here rather than on import: exampledriver.py
    # imports this module too, and there the example makes its own. A second
    # QApplication would leave qApp dangling for whichever is destroyed last.
    global app
    app = QtWidgets.QApplication.instance() or QtWidgets.QApplication([sys.argv[0]])
    unittest.main(verbosity=2)
