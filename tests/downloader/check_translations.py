#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Fails for a Qt Linguist file that a user would meet half translated:
# an entry lupdate marked unfinished, vanished (its text is gone from the
# sources) or obsolete, an empty translation or plural form, or one whose
# placeholders (%1, %n, with or without L) differ from its source's. A file
# named *_en.ts holds English's plural forms only, so every entry there
# must be a plural one. Prints each finding as "FILE: context: problem:
# source" and exits 1, else prints "complete" and exits 0.
#   check_translations.py FILE.ts...
import re
import sys
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%L?(\d+|n)")


def placeholders(text):
    return sorted(set(m.group(1) for m in PLACEHOLDER.finditer(text or "")))


def check(path):
    findings = []
    root = ET.parse(path).getroot()
    if root.tag != "TS":
        return [f"{path}: not a Qt Linguist file"]
    plurals_only = path.endswith("_en.ts")
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name", default="?")
        for message in context.iter("message"):
            count += 1
            source = message.findtext("source", default="")
            numerus = message.get("numerus") == "yes"
            translation = message.find("translation")

            def say(problem):
                findings.append(f"{path}: {name}: {problem}: {source!r}")

            if translation is None:
                say("no translation")
                continue
            kind = translation.get("type")
            if kind in ("unfinished", "vanished", "obsolete"):
                say(kind)
                continue
            if plurals_only and not numerus:
                say("not a plural form, in the file of English plural forms")
            forms = [f.text or "" for f in translation.iter("numerusform")] if numerus \
                else [translation.text or ""]
            if not forms or any(not f.strip() for f in forms):
                say("empty translation")
                continue
            # A plural form may say "a download" for one; the rest must keep
            # the source's placeholders.
            expected = placeholders(source)
            for i, form in enumerate(forms):
                found = placeholders(form)
                if numerus and i == 0 and set(found) <= set(expected):
                    continue
                if found != expected:
                    say(f"placeholders {found} where the source has {expected}")
    if count == 0:
        findings.append(f"{path}: no messages at all")
    return findings


def main(paths):
    findings = []
    for path in paths:
        try:
            findings += check(path)
        except (ET.ParseError, OSError) as error:
            findings.append(f"{path}: {error}")
    for finding in findings:
        print(finding)
    if findings:
        return 1
    print("complete:", " ".join(paths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
