// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// A Qt for the vtable check to find fault with (see check_qt_vtables.py):
// what Qt's own tools switch off is no fault of the Qt.
#ifdef QT_BOOTSTRAPPED
#  define QT_NO_DATASTREAM
#endif
