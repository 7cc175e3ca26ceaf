# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""Designer forms with the table, loaded by PyQt's own form loaders
(uic.loadUi, uic.loadUiType) and compiled by pyuic, with no step of the
application's own."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

from velmoratest import (PYQT, TIMEOUT_MS, MyQDownloadTable, QtWidgets, doubleClick, main,
                         pluginText, showTable, sip, uic)

LABELS = ["Operation", "Name", "Size", "Progress", "Rate", "Status"]


def formWith(widget, header):
    """A form as Designer saves one with the table in it."""
    return """<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>DownloadsForm</class>
 <widget class="QWidget" name="DownloadsForm">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>400</width><height>300</height></rect>
  </property>
%s
 </widget>
 <customwidgets>
  <customwidget>
   <class>MyQDownloadTable</class>
   <extends>QTableWidget</extends>
   <header>%s</header>
  </customwidget>
 </customwidgets>
 <resources/>
 <connections/>
</ui>
""" % (widget, header)


NAMED_COLUMNS = """<widget class="MyQDownloadTable" name="myQDownloadTable">
 <column><property name="text"><string>Key</string></property></column>
 <column><property name="text"><string>Value</string></property></column>
</widget>"""


# Each loader gives the form's top-level widget and its table.
def loadUi(path):
    widget = uic.loadUi(path)
    return widget, widget.myQDownloadTable


def loadUiIntoBase(path):
    base = QtWidgets.QWidget()
    uic.loadUi(path, base)
    return base, base.myQDownloadTable


def loadUiType(path):
    form, base = uic.loadUiType(path)
    widget, ui = base(), form()
    ui.setupUi(widget)
    return widget, ui.myQDownloadTable


def pyuic(path):
    """Compiles the form with pyuic into a module of its own, in the scratch
    folder (never next to a form in the sources), and builds it."""
    out = os.path.join(FormTest.scratch.name, os.path.basename(path)[:-len(".ui")] + "_ui.py")
    command = ([os.environ["VELMORAUI_PYUIC"]] if "VELMORAUI_PYUIC" in os.environ
               else [sys.executable, "-m", PYQT + ".uic.pyuic"])
    subprocess.run(command + [path, "-o", out], check=True, timeout=TIMEOUT_MS / 1000)
    spec = importlib.util.spec_from_file_location(os.path.basename(out)[:-3], out)
    generated = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(generated)
    widget, ui = QtWidgets.QWidget(), generated.Ui_DownloadsForm()
    ui.setupUi(widget)
    return widget, ui.myQDownloadTable


LOADERS = {"uic.loadUi": loadUi, "uic.loadUi(baseinstance)": loadUiIntoBase,
           "uic.loadUiType": loadUiType, "pyuic": pyuic}


class FormTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(dir=os.getcwd())
        header = pluginText("include-file")
        forms = {
            # What the widget box gives: no <column> elements at all.
            "widget box": (formWith(pluginText("dom-xml"), header), 6, LABELS),
            "named columns": (formWith(NAMED_COLUMNS, header), 2, ["Key", "Value"]),
        }
        cls.forms = {}
        for index, (name, (text, columns, labels)) in enumerate(forms.items()):
            path = os.path.join(cls.scratch.name, "form%d.ui" % index)
            with open(path, "w") as form:
                form.write(text)
            cls.forms[name] = (path, columns, labels)
        # Saved by Designer: a layout and six <column/> elements without text.
        cls.forms["saved by Designer"] = (
            os.path.join(os.environ["VELMORAUI_FORMS"], "downloadsform.ui"), 6, LABELS)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_formBuildsTable(self):
        formClass = importlib.import_module("MyQDownloadTable").MyQDownloadTable
        for formName, (path, columns, labels) in self.forms.items():
            for loaderName, load in LOADERS.items():
                with self.subTest(form=formName, loader=loaderName):
                    widget, table = load(path)
                    self.assertIs(type(table), formClass)
                    self.assertIsInstance(table, MyQDownloadTable)
                    self.assertIs(table.parent(), widget)
                    self.assertEqual(table.columnCount(), columns)
                    self.assertEqual([table.horizontalHeaderItem(c).text()
                                      for c in range(columns)], labels)
                    self.assertEqual(table.rowCount(), 0)

                    # The table works: a row, and the user's double-click.
                    table.AddNewRow("from a form")
                    showTable(widget)
                    received = []
                    table.SiStopDownload.connect(received.append)
                    doubleClick(table, 0, column=1)
                    self.assertEqual(received, [0])
                    sip.delete(widget)

    def test_laterColumnCallsApply(self):
        # Only the loader's one call is held back; the application's own
        # column changes go through, 0 included.
        widget, table = loadUi(self.forms["widget box"][0])
        table.setColumnCount(0)
        self.assertEqual(table.columnCount(), 0)
        table.setColumnCount(7)
        self.assertEqual(table.columnCount(), 7)
        sip.delete(widget)

    def test_formModuleForCode(self):
        # Built in code, the form class is the table too; its first
        # setColumnCount(0) is the only call it treats differently.
        formClass = importlib.import_module("MyQDownloadTable").MyQDownloadTable
        for name, calls, columns in (("0 first", [0], 6), ("3 first", [3, 0], 0),
                                     ("0 twice", [0, 0], 0)):
            with self.subTest(name):
                table = formClass()
                for count in calls:
                    table.setColumnCount(count)
                self.assertEqual(table.columnCount(), columns)
                with self.assertRaises(TypeError):
                    table.setColumnCount("6")
                sip.delete(table)


if __name__ == "__main__":
    main()
