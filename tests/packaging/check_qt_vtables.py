#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Usage: check_qt_vtables.py <Qt include folder>
#
# A Qt configured without some features declares fewer virtual functions in
# its public classes: without tabletevent, QWidget has no tabletEvent(), and
# every later slot of every widget's vtable moves up by one. A DLL built
# against such a Qt and run with a standard Qt of the same version (as the
# Windows archives are meant to be) calls the wrong virtual functions. This
# reads the public headers of QtCore, QtGui and QtWidgets, finds every
# feature that guards a virtual function inside a class, and fails if the
# Qt's configuration leaves one of them out. A feature that guards a whole
# class (QOpenGLWidget without opengl) changes no other class's layout and
# is fine.

import glob
import os
import re
import sys

MODULES = ("QtCore", "QtGui", "QtWidgets")

FEATURE = re.compile(r"QT_CONFIG\((\w+)\)")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def guard_features(directive):
    """The features a preprocessor condition requires to be on."""
    m = re.match(r"#\s*ifndef\s+QT_NO_(\w+)", directive)
    if m:
        return {m.group(1).lower()}
    m = re.match(r"#\s*if\s+(.*)", directive)
    if not m or "||" in m.group(1):
        return set()
    condition = m.group(1)
    features = set(FEATURE.findall(condition))
    features |= {f.lower() for f in re.findall(r"!\s*defined\s*\(?\s*QT_NO_(\w+)", condition)}
    return features


def guarded_virtuals(header):
    """{feature: [(line, declaration)]} for virtual functions that only
    exist with a feature, inside a class that exists without it."""
    found = {}
    # One entry per open #if: the features it requires, and the brace depth
    # at which it opened (0: outside any class).
    stack = []
    depth = 0
    with open(header, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    for number, line in enumerate(text.splitlines(), 1):
        s = line.strip()
        if s.startswith("#"):
            directive = re.sub(r"\s+", " ", s)
            if re.match(r"#\s*if", directive):
                stack.append((guard_features(directive), depth))
            elif re.match(r"#\s*el", directive):
                if stack:
                    stack[-1] = (set(), stack[-1][1])
            elif re.match(r"#\s*endif", directive):
                if stack:
                    stack.pop()
            continue
        if re.search(r"\bvirtual\b", s):
            for features, opened_at in stack:
                if opened_at > 0:
                    for feature in features:
                        found.setdefault(feature, []).append((number, s))
        depth += s.count("{") - s.count("}")
    return found


def disabled_features(include_dir):
    """Features the configuration headers (qconfig.h, qt<module>-config.h)
    switch off. Only their unconditional lines: what qconfig-bootstrapped.h
    or an #ifdef switches off holds for Qt's own tools, not for a library."""
    off = set()
    headers = [os.path.join(include_dir, "QtCore", "qconfig.h")]
    headers += [os.path.join(include_dir, m, f"{m.lower()}-config.h") for m in MODULES]
    for header in filter(os.path.exists, headers):
        depth = 0
        with open(header, encoding="utf-8", errors="replace") as f:
            for line in f:
                if re.match(r"\s*#\s*if", line):
                    depth += 1
                elif re.match(r"\s*#\s*endif", line):
                    depth -= 1
                if depth:
                    continue
                m = re.match(r"\s*#\s*define\s+QT_FEATURE_(\w+)\s+-1\b", line)
                if m:
                    off.add(m.group(1))
                m = re.match(r"\s*#\s*define\s+QT_NO_(\w+)\b", line)
                if m:
                    off.add(m.group(1).lower())
    return off


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_qt_vtables.py <Qt include folder>")
    include_dir = sys.argv[1]
    headers = []
    for module in MODULES:
        headers += sorted(glob.glob(os.path.join(include_dir, module, "q*.h")))
    headers = [h for h in headers if not h.endswith("_p.h")]
    if not headers:
        sys.exit(f"no headers of {', '.join(MODULES)} in {include_dir}")
    off = disabled_features(include_dir)

    guarding = {}
    for header in headers:
        for feature, places in guarded_virtuals(header).items():
            for number, declaration in places:
                guarding.setdefault(feature, []).append(
                    f"{os.path.relpath(header, include_dir)}:{number}: {declaration}")
    faults = sorted(f for f in guarding if f in off)
    for feature in faults:
        print(f"{include_dir}: this Qt is configured without '{feature}', which declares "
              f"virtual functions of classes that exist without it:")
        for place in guarding[feature]:
            print(f"  {place}")
    if faults:
        print("A library built against this Qt has vtables that do not fit a standard Qt's.")
        return 1
    print(f"vtables as in a standard Qt: {len(guarding)} features guard virtual functions "
          f"in {len(headers)} headers, all of them on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
