# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Included by ctest before it runs any test of the tree (the directory
# property TEST_INCLUDE_FILES): every test runs in English, whatever the
# language of the desktop it is run from. The client speaks the user's
# language (translations/), and the tests compare its English texts. A test
# that needs another language sets it in its own ENVIRONMENT (the translation
# tests, tests/downloader/CMakeLists.txt), which comes on top of this.
set(ENV{LANG} "C.UTF-8")
foreach(variable LANGUAGE LC_ALL LC_MESSAGES LC_NUMERIC LC_TIME LC_MONETARY LC_COLLATE LC_CTYPE)
    unset(ENV{${variable}})
endforeach()
