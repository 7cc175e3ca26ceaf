# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""VelmoraUI for PyQt: the download table MyQDownloadTable.

    from VelmoraUI.QtVelmora import MyQDownloadTable

VelmoraUI.QtVelmora gives the table built for the PyQt that the program
already uses. VelmoraUI.PyQt5.QtVelmora and VelmoraUI.PyQt6.QtVelmora name
one of them explicitly.
"""
