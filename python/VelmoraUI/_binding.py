# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""Finds the compiled table module that matches the PyQt in use."""

import importlib
import importlib.util
import sys

_PYQTS = ("PyQt6", "PyQt5")


def _built_for(pyqt):
    try:
        return importlib.util.find_spec("VelmoraUI.%s.QtVelmora" % pyqt) is not None
    except ImportError:
        return False


def module():
    """The VelmoraUI.PyQtN.QtVelmora module for the PyQt that is loaded.

    PyQt5 and PyQt6 cannot share a process sensibly, so the PyQt that the
    program (or PyQt's form loader) has imported decides. With none loaded
    yet, PyQt6 is preferred over PyQt5, among those VelmoraUI was built for.
    """
    loaded = [pyqt for pyqt in _PYQTS if pyqt in sys.modules]
    if len(loaded) > 1:
        raise ImportError("both PyQt5 and PyQt6 are loaded; import the table from "
                          "VelmoraUI.PyQt5.QtVelmora or VelmoraUI.PyQt6.QtVelmora")
    if loaded:
        pyqt = loaded[0]
        if not _built_for(pyqt):
            raise ImportError("VelmoraUI was not built for %s here (build it with "
                              "QT_MAJOR_VERSION=%s)" % (pyqt, pyqt[-1]))
    else:
        built = [pyqt for pyqt in _PYQTS if _built_for(pyqt)]
        if not built:
            raise ImportError("VelmoraUI was built for neither PyQt5 nor PyQt6 here")
        pyqt = built[0]
    return importlib.import_module("VelmoraUI.%s.QtVelmora" % pyqt)
