# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""The table through the PyQt bindings: the same texts as the C++ table, the
user's double-click reaching Python slots, ownership under Qt's parent rules,
and bad arguments refused with an exception."""

import gc
import unittest

from velmoratest import (MyQDownloadTable, DebugCapture, QtCore, QtWidgets, sip, describe,
                         doubleClick, doubleClickAt, main, openGuard, runCpp, showTable, waitFor)

# Calls on the table, each list run on a Python table and on the C++ table.
# A call is [method, arguments...]; GetOperation's results are compared too.
# Sizes stay below 2**53, which the helper's JSON numbers hold exactly.
FOUR_ROWS = [["AddNewRow", name] for name in ("a.iso", "b.zip", "c.tar", "d.webm")]
API_CALLS = {
    "one row, starting values": [["AddNewRow", "file.iso"]],
    "every writer": FOUR_ROWS + [
        ["ModifyName", 0, "renamed \u00e9\u4e2d.iso"],
        ["ModifySize", 0, 734003200],
        ["ModifySize", 1, 1536],
        ["ModifySize", 2, 5 * 1024 ** 4 + 123456789],
        ["ModifySize", 3, -1],
        ["ModifyRate", 0, 3 * 1024 * 1024],
        ["ModifyRate", 1, 1023],
        ["ModifyRate", 2, 2 ** 31 - 1],
        ["ModifyRate", 3, -5],
        ["ModifyProgress", 0, 42],
        ["ModifyProgress", 1, 150],
        ["ModifyProgress", 2, -3],
        ["ModifyState", 0, "Downloading"],
        ["ModifyState", 1, "line\nbreak \"quoted\""],
        ["ModifyState", 2, ""],
        ["ModifyOperation", 1, False],
    ],
    "locks": FOUR_ROWS + [
        ["LockOperation", 1], ["GetOperation", 1],
        ["ModifyOperation", 1, False], ["GetOperation", 1],
        ["UnlockOperation", 1], ["ModifyOperation", 1, False], ["GetOperation", 1],
        ["LockOperation", 3],
        ["LockOperation", 9], ["UnlockOperation", -1],
        ["GetOperation", -1], ["GetOperation", 4], ["GetOperation", 2 ** 31 - 1],
    ],
    "removing rows renumbers the locks": FOUR_ROWS + [
        ["LockOperation", 3], ["LockOperation", 1],
        ["RemoveRow", 1], ["RemoveRow", 0], ["RemoveRow", 7], ["RemoveRow", -1],
        ["GetOperation", 1], ["GetOperation", 2],
    ],
    "rows that do not exist": [
        ["AddNewRow", "only"],
        ["ModifyName", 1, "x"], ["ModifySize", -1, 10], ["ModifyOperation", 5, False],
        ["ModifyProgress", 1, 9], ["ModifyRate", -1, 9], ["ModifyState", 1, "gone"],
        ["ModifyState", -1, "gone too"],
    ],
    "header labels": FOUR_ROWS[:1] + [
        ["ModifyHeaderLabel", ["Op", "File", "Bytes", "%", "Speed", "State"]],
        ["ModifyHeaderLabel", ["just one"]],
    ],
}

# The three-argument constructor: rows without cells, other column counts.
SIZED_TABLES = {
    "2 rows, 6 columns": ((2, 6), [["AddNewRow", "after"], ["LockOperation", 2],
                                   ["RemoveRow", 0], ["ModifyName", 1, "renamed"]]),
    "0 rows, 3 columns": ((0, 3), [["AddNewRow", "narrow"], ["ModifySize", 0, 2048],
                                   ["ModifyState", 0, "no status cell"]]),
    "1 row, 8 columns": ((1, 8), [["AddNewRow", "wide"], ["ModifyRate", 1, 10]]),
}


def runPython(size, calls):
    results = []
    with DebugCapture() as capture:
        table = MyQDownloadTable(*size)
        for method, *arguments in calls:
            result = getattr(table, method)(*arguments)
            if method == "GetOperation":
                results.append(result)
        state = describe(table, results)
        sip.delete(table)
    state["messages"] = capture.messages
    return state


class TableApiTest(unittest.TestCase):
    """Every public method, called from Python, leaves the table showing what
    the C++ table shows after the same calls."""

    def test_sameAsCpp(self):
        cases = [(name, (), calls) for name, calls in API_CALLS.items()]
        cases += [(name, size, calls) for name, (size, calls) in SIZED_TABLES.items()]
        for name, size, calls in cases:
            with self.subTest(name):
                self.assertEqual(runPython(size, calls), runCpp(size, calls))

    def test_knownTexts(self):
        # The oracle above is the C++ table; these pin a few of its texts.
        state = runPython((), API_CALLS["every writer"])
        self.assertEqual(state["headers"],
                         ["Operation", "Name", "Size", "Progress", "Rate", "Status"])
        first = state["cells"][0]
        self.assertEqual([cell["text"] for cell in first],
                         ["", "renamed \u00e9\u4e2d.iso", "700.00 M", "", "3 M/s", "Downloading"])
        self.assertEqual(first[3]["progress"], 42)
        self.assertEqual(state["cells"][1][0]["check"], 0)
        self.assertEqual(state["cells"][3][2]["text"], "")
        self.assertIn('Row: 1   "<cell>" "line\\nbreak \\"quoted\\""', state["messages"])

    def test_signatures(self):
        # Rows are Python ints both ways; the signals are PyQt signals.
        table = MyQDownloadTable()
        table.AddNewRow("a")
        self.assertIs(type(table.GetOperation(0)), int)
        self.assertIsInstance(table, QtWidgets.QTableWidget)
        self.assertEqual(table.metaObject().className(), "MyQDownloadTable")
        self.assertTrue(hasattr(table.SiStopDownload, "connect"))
        self.assertTrue(hasattr(table.SiStartDownload, "emit"))
        sip.delete(table)


class SignalTest(unittest.TestCase):
    """A real double-click reaches a Python slot with the row as an int."""

    def setUp(self):
        self.table = MyQDownloadTable()
        for name in ("a.iso", "b.zip", "c.tar"):
            self.table.AddNewRow(name)
        showTable(self.table)
        self.received = []
        self.table.SiStopDownload.connect(lambda row: self.received.append(("stop", row)))
        self.table.SiStartDownload.connect(lambda row: self.received.append(("start", row)))

    def tearDown(self):
        if not sip.isdeleted(self.table):
            sip.delete(self.table)

    def test_stopThenStart(self):
        with DebugCapture() as capture:
            doubleClick(self.table, 2, column=3)
            self.assertEqual(self.received, [("stop", 2)])
            self.assertIs(type(self.received[0][1]), int)
            self.assertEqual(self.table.item(2, 0).data(QtCore.Qt.ItemDataRole.CheckStateRole), 0)

            # The guard is closed for a second: refused, with the message.
            doubleClick(self.table, 1)
            self.assertEqual(self.received, [("stop", 2)])
            self.assertIn("Can not Double Click!", capture.messages)

            openGuard(self.table)
            doubleClick(self.table, 2, column=5)
            self.assertEqual(self.received, [("stop", 2), ("start", 2)])

    def test_lockedRowEmitsNothing(self):
        self.table.LockOperation(0)
        doubleClick(self.table, 0)
        self.assertEqual(self.received, [])
        self.assertEqual(self.table.GetOperation(0), 0)



# What a slot of SiStopDownload does with the table it was told about. The
# table is only in holder["table"], so that dropping it there drops the last
# Python reference.
SLOT_ACTIONS = {
    "RemoveRow": lambda holder, row: holder["table"].RemoveRow(row),
    "RemoveRow, then deleteLater": lambda holder, row: (holder["table"].RemoveRow(row),
                                                        holder["table"].deleteLater()),
    "last reference dropped": lambda holder, row: holder.clear(),
    "sip.delete": lambda holder, row: sip.delete(holder["table"]),
}


class SlotChangesTableTest(unittest.TestCase):
    """A slot may remove the row, or let the table go in every way Python has,
    from inside the user's double-click: nothing uses a dead table, and the
    table is destroyed once control is back in the event loop."""

    def test_slotActions(self):
        for name, action in SLOT_ACTIONS.items():
            with self.subTest(name):
                table = MyQDownloadTable()
                for file in ("a.iso", "b.zip", "c.tar"):
                    table.AddNewRow(file)
                showTable(table)
                gone, received = [], []
                table.destroyed.connect(lambda: gone.append(True))
                holder = {"table": table}

                def slot(row):
                    received.append(row)
                    action(holder, row)

                table.SiStopDownload.connect(slot)
                viewport = table.viewport()
                centre = table.visualItemRect(table.item(1, 1)).center()
                del table
                doubleClickAt(viewport, centre)
                self.assertEqual(received, [1])
                if name == "RemoveRow":
                    table = holder["table"]
                    self.assertEqual([table.item(r, 1).text() for r in range(table.rowCount())],
                                     ["a.iso", "c.tar"])
                    sip.delete(table)
                self.assertTrue(waitFor(lambda: gone), "the table was never destroyed")


class OwnershipTest(unittest.TestCase):
    """Python's references follow Qt's parent rules."""

    def test_parentDeletesTable(self):
        for name, make in {
                "MyQDownloadTable(parent)": lambda parent: MyQDownloadTable(parent),
                "MyQDownloadTable(parent=parent)": lambda parent: MyQDownloadTable(parent=parent),
                "MyQDownloadTable(rows, columns, parent)":
                    lambda parent: MyQDownloadTable(2, 6, parent),
                "setParent()": lambda parent: _reparented(parent)}.items():
            with self.subTest(name):
                parent = QtWidgets.QWidget()
                table = make(parent)
                gone = []
                table.destroyed.connect(lambda: gone.append(True))
                sip.delete(parent)
                self.assertEqual(gone, [True])
                self.assertTrue(sip.isdeleted(table))

    def test_droppingParentedTableKeepsIt(self):
        parent = QtWidgets.QWidget()
        table = MyQDownloadTable(parent)
        table.setObjectName("downloads")
        table.AddNewRow("kept.iso")
        table.LockOperation(0)
        gone = []
        table.destroyed.connect(lambda: gone.append(True))
        del table
        gc.collect()
        QtWidgets.QApplication.processEvents()
        self.assertEqual(gone, [])
        found = parent.findChild(MyQDownloadTable, "downloads")
        self.assertIsNotNone(found)
        self.assertEqual(found.item(0, 1).text(), "kept.iso")
        self.assertEqual(found.GetOperation(0), 0)
        sip.delete(parent)
        self.assertEqual(gone, [True])

    def test_droppingTopLevelTableDeletesIt(self):
        table = MyQDownloadTable()
        gone = []
        table.destroyed.connect(lambda: gone.append(True))
        del table
        gc.collect()
        self.assertEqual(gone, [True])

    def test_tableFromCppKeepsItsClass(self):
        # A table that Python did not create comes back as MyQDownloadTable.
        parent = QtWidgets.QWidget()
        MyQDownloadTable(parent).setObjectName("made")
        gc.collect()
        children = [child for child in parent.children() if child.objectName() == "made"]
        self.assertEqual(len(children), 1)
        self.assertIsInstance(children[0], MyQDownloadTable)
        sip.delete(parent)


def _reparented(parent):
    table = MyQDownloadTable()
    table.setParent(parent)
    return table


# Calls that Python must refuse: the exception, and the table unchanged.
BAD_CALLS = {
    "str for a row": (TypeError, lambda t: t.ModifyName("0", "x")),
    "float for a row": (TypeError, lambda t: t.RemoveRow(0.5)),
    "None for a row": (TypeError, lambda t: t.LockOperation(None)),
    "None for a name": (TypeError, lambda t: t.AddNewRow(None)),
    "None for a new name": (TypeError, lambda t: t.ModifyName(0, None)),
    "None for a status": (TypeError, lambda t: t.ModifyState(0, None)),
    "bytes for a name": (TypeError, lambda t: t.AddNewRow(b"a.iso")),
    "None for the labels": (TypeError, lambda t: t.ModifyHeaderLabel(None)),
    "None among the labels": (TypeError, lambda t: t.ModifyHeaderLabel(["a", None])),
    "str for the labels": (TypeError, lambda t: t.ModifyHeaderLabel("labels")),
    "str for a size": (TypeError, lambda t: t.ModifySize(0, "1024")),
    "str for the box": (TypeError, lambda t: t.ModifyOperation(0, "yes")),
    "argument missing": (TypeError, lambda t: t.ModifyProgress(0)),
    "argument too many": (TypeError, lambda t: t.GetOperation(0, 1)),
    "keyword row": (TypeError, lambda t: t.RemoveRow(row=0)),
    "size past 64 bits": (OverflowError, lambda t: t.ModifySize(0, 2 ** 63)),
    "rate past 32 bits": (OverflowError, lambda t: t.ModifyRate(0, 2 ** 31)),
    "row past 32 bits": (OverflowError, lambda t: t.RemoveRow(-2 ** 31 - 1)),
    "str for a parent": (TypeError, lambda t: MyQDownloadTable("parent")),
    "str for a row count": (TypeError, lambda t: MyQDownloadTable("2", 6)),
}


class BadArgumentTest(unittest.TestCase):
    """Wrong types and out-of-range numbers raise, write nothing and crash
    nothing."""

    def test_refused(self):
        with DebugCapture() as capture:
            table = MyQDownloadTable()
            table.AddNewRow("a.iso")
            before = describe(table)
            messages = len(capture.messages)
            for name, (error, call) in BAD_CALLS.items():
                with self.subTest(name):
                    with self.assertRaises(error):
                        call(table)
                    self.assertEqual(describe(table), before)
                    self.assertEqual(len(capture.messages), messages)
            sip.delete(table)

    def test_signalsTakeRows(self):
        table = MyQDownloadTable()
        received = []
        table.SiStartDownload.connect(received.append)
        with self.assertRaises(TypeError):
            table.SiStartDownload.emit("1")
        table.SiStartDownload.emit(7)
        self.assertEqual(received, [7])
        sip.delete(table)


if __name__ == "__main__":
    main()
