# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""VelmoraUI for PyQt6 (Qt 6): the table is in VelmoraUI.PyQt6.QtVelmora."""
