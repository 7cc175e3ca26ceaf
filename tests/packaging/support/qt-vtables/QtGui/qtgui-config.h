// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// Tablet events are off, which moves every widget's vtable; OpenGL is off,
// which only takes away classes of its own.
#define QT_FEATURE_opengl -1
#define QT_FEATURE_tabletevent -1
#define QT_FEATURE_draganddrop 1
