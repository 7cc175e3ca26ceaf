# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""Runs the Python example as a user would, headless: in place of its event
loop, wait for the progress to move, pause and resume a row with real
double-clicks, and check what the table shows.

    exampledriver.py <example.py> [<screenshot.png>]

Exits 0 when everything was seen, non-zero otherwise.
"""

import runpy
import sys

from velmoratest import (MyQDownloadTable, Qt, QtWidgets, doubleClick, openGuard, showTable,
                         waitFor)


def fail(message):
    sys.stderr.write("example: %s\n" % message)
    raise SystemExit(2)


def drive(*args):
    tables = [widget for widget in QtWidgets.QApplication.topLevelWidgets()
              if isinstance(widget, MyQDownloadTable) and widget.isVisible()]
    if len(tables) != 1:
        fail("%d visible tables, not 1" % len(tables))
    table = tables[0]
    showTable(table, size=None)  # the example's own size, for the screenshot

    def percent(row):
        return table.item(row, 3).data(Qt.ItemDataRole.UserRole)

    def shows(row, column):
        return table.item(row, column).text()

    names = [shows(row, 1) for row in range(table.rowCount())]
    if len(names) != 3:
        fail("rows %s, not three" % names)
    start = [percent(row) for row in range(3)]
    if not waitFor(lambda: all(percent(row) > start[row] for row in range(3))):
        fail("the progress does not move: %s" % start)

    doubleClick(table, 1)
    if shows(1, 5) != "Paused":
        fail("a double-click shows %r, not Paused" % shows(1, 5))
    waitFor(lambda: shows(1, 4) == "0 B/s")
    held = percent(1)
    moving = percent(0)
    if not waitFor(lambda: percent(0) >= moving + 3):
        fail("the other rows stopped too")
    if percent(1) != held or shows(1, 4) != "0 B/s":
        fail("the paused row went on: %s%%, %s" % (percent(1), shows(1, 4)))
    if len(sys.argv) > 2:
        table.grab().save(sys.argv[2])

    openGuard(table)  # the user's next double-click, a second later
    doubleClick(table, 1)
    if shows(1, 5) != "Downloading":
        fail("a second double-click shows %r, not Downloading" % shows(1, 5))
    if not waitFor(lambda: percent(1) > held):
        fail("the resumed row does not move")
    return 0


QtWidgets.QApplication.exec = drive
QtWidgets.QApplication.exec_ = drive
runpy.run_path(sys.argv[1], run_name="__main__")
