# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""The table for Qt Designer forms loaded by PyQt.

Designer saves the table with the header MyQDownloadTable.h, and PyQt's
form loaders (uic.loadUi, uic.loadUiType, pyuic5, pyuic6) import a custom
widget from the module named after its header: this one. Programs import the
table from VelmoraUI.QtVelmora instead; the class here derives from that one.
"""

from VelmoraUI._binding import module as _module

_Table = _module().MyQDownloadTable


class MyQDownloadTable(_Table):
    """MyQDownloadTable as a form builds it: it keeps its six columns.

    Qt's own form code leaves a table's columns alone when the form names no
    columns, but PyQt's loaders call setColumnCount(number of <column>
    elements) on every table whose form has no columnCount property, so a
    table placed from Designer's widget box would end with none. The first
    setColumnCount() call that the table receives is the loader's; when it
    asks for 0 columns it is ignored. Every later call, and a first call that
    asks for columns, goes to the table as usual.
    """

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.__formColumnsPending = True

    def setColumnCount(self, columns):
        fromForm, self.__formColumnsPending = self.__formColumnsPending, False
        if fromForm and isinstance(columns, int) and columns == 0:
            return
        super().setColumnCount(columns)


__all__ = ["MyQDownloadTable"]
