# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# The Windows archive, made with CPack (cpack in the build tree, or the
# target "package"): what cmake --install puts out, as a ZIP file. (Linux
# users get the library from a build or their distribution.) The name says for which Qt and which machine, since a
# DLL fits only a Qt of the same major version built by the same compiler:
#   VelmoraUI-1.0.0-qt5.15.8-win32-mingw.zip
#   VelmoraUI-1.0.0-qt6.4.2-win64-mingw.zip

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "The VelmoraUI developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_VERBATIM_VARIABLES ON)
# One folder at the top, as archives are unpacked anywhere.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")

set(_velmoraui_qt_version "${Qt${QT_MAJOR_VERSION}_VERSION}")
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_velmoraui_system win64)
else()
    set(_velmoraui_system win32)
endif()
if(MINGW)
    string(APPEND _velmoraui_system -mingw)
endif()
set(CPACK_PACKAGE_FILE_NAME
    "${PROJECT_NAME}-${PROJECT_VERSION}-qt${_velmoraui_qt_version}-${_velmoraui_system}")
unset(_velmoraui_qt_version)
unset(_velmoraui_system)

include(CPack)
