# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""VelmoraUI for PyQt5 (Qt 5): the table is in VelmoraUI.PyQt5.QtVelmora."""
