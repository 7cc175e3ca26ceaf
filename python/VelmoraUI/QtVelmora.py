# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""MyQDownloadTable for the PyQt in use (PyQt6 or PyQt5).

This is VelmoraUI.PyQt6.QtVelmora in a PyQt6 program and
VelmoraUI.PyQt5.QtVelmora in a PyQt5 program; the class is the same object.
"""

from VelmoraUI._binding import module as _module

MyQDownloadTable = _module().MyQDownloadTable

__all__ = ["MyQDownloadTable"]
