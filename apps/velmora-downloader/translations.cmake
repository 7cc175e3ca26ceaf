# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# The client's translations: Qt Linguist files in translations/ at the top of
# the tree, compiled by lrelease into .qm files that are installed into the
# client's share folder (share/velmora-downloader/translations, or
# share/velmora-downloader-qt5/... for the Qt 5 build, so that both builds
# install side by side), and updated from the sources by lupdate on request.
# docs/translations.md says how to add a language and update one.
#
# velmora-downloader_en.ts holds English's plural forms only, as Qt's
# convention has it for the source language ("lupdate -pluralonly"); the
# engine compiles it in (engine/CMakeLists.txt). Every other language is
# named below.
# VELMORA_DOWNLOADER_TRANSLATIONS (the top-level CMakeLists.txt) switches
# them off.
set(VELMORA_DOWNLOADER_LANGUAGES de CACHE STRING
    "The languages of the client's translations (translations/velmora-downloader_<language>.ts)")
mark_as_advanced(VELMORA_DOWNLOADER_LANGUAGES)

# Where the program looks, from its own folder: the same in the build tree
# and in any installed prefix.
set(VELMORA_DOWNLOADER_TRANSLATIONS_INSTALL_DIR
    ${CMAKE_INSTALL_DATADIR}/${VELMORA_DOWNLOADER_NAME}/translations)
file(RELATIVE_PATH bin_to_translations ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VELMORA_DOWNLOADER_TRANSLATIONS_INSTALL_DIR})
target_compile_definitions(velmora-downloader PRIVATE
    VELMORA_DOWNLOADER_TRANSLATIONS_DIR="${bin_to_translations}")

if(NOT VELMORA_DOWNLOADER_TRANSLATIONS)
    return()
endif()

find_package(Qt${QT_MAJOR_VERSION} REQUIRED COMPONENTS LinguistTools)
set(translations_dir ${PROJECT_SOURCE_DIR}/translations)
set(language_ts "")
foreach(language IN LISTS VELMORA_DOWNLOADER_LANGUAGES)
    list(APPEND language_ts ${translations_dir}/velmora-downloader_${language}.ts)
endforeach()
set(source_plurals_ts ${translations_dir}/velmora-downloader_en.ts)
set(build_translations_dir ${CMAKE_CURRENT_BINARY_DIR}/${bin_to_translations})
set_source_files_properties(${language_ts} PROPERTIES OUTPUT_LOCATION ${build_translations_dir})
# For the tests, which load them as the program does.
set_target_properties(velmora-downloader PROPERTIES
    VELMORA_DOWNLOADER_BUILD_TRANSLATIONS_DIR ${build_translations_dir})

# What lupdate reads: every source of the client. Its options keep the files
# small and quiet in merges: no line numbers, no texts the sources no longer
# have (the test translations_complete fails on those).
file(GLOB_RECURSE client_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
set(lupdate_options -locations none -no-obsolete -no-ui-lines)

if(QT_MAJOR_VERSION EQUAL 5)
    # Qt 5's lupdate runs in the build itself (qt5_create_translation), and
    # then writes into the source tree and takes the .ts files for its own
    # outputs: only on request, the Qt 5 way.
    option(VELMORA_DOWNLOADER_UPDATE_TRANSLATIONS
           "Qt 5: update translations/*.ts from the sources in every build (lupdate)" OFF)
    if(VELMORA_DOWNLOADER_UPDATE_TRANSLATIONS)
        qt5_create_translation(language_qm ${client_sources} ${language_ts}
                               OPTIONS ${lupdate_options})
        qt5_create_translation(plurals_qm ${client_sources} ${source_plurals_ts}
                               OPTIONS ${lupdate_options} -pluralonly)
        add_custom_target(update_translations DEPENDS ${plurals_qm} ${language_qm})
    else()
        qt5_add_translation(language_qm ${language_ts})
    endif()
    add_custom_target(velmora-downloader_lrelease ALL DEPENDS ${language_qm})
else()
    # Qt 6: the target update_translations runs lupdate, the build lrelease.
    if(Qt6LinguistTools_VERSION VERSION_LESS 6.7)
        qt_add_translations(velmora-downloader TS_FILES ${language_ts}
                            SOURCES ${client_sources}
                            LUPDATE_OPTIONS ${lupdate_options}
                            QM_FILES_OUTPUT_VARIABLE language_qm)
        # Before 6.7 lupdate knows no plurals-only file of its own: a
        # second run, under a name of its own, writes it.
        qt_add_lupdate(velmora-downloader-plurals TS_FILES ${source_plurals_ts}
                       SOURCES ${client_sources}
                       INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}
                       OPTIONS ${lupdate_options} -pluralonly)
    else()
        qt_add_lupdate(TS_FILES ${language_ts} PLURALS_TS_FILE ${source_plurals_ts}
                       SOURCE_TARGETS velmora-downloader SOURCES ${client_sources}
                       LUPDATE_TARGET velmora-downloader_lupdate
                       OPTIONS ${lupdate_options})
        qt_add_lrelease(TS_FILES ${language_ts} LRELEASE_TARGET velmora-downloader_lrelease
                        QM_FILES_OUTPUT_VARIABLE language_qm)
        add_dependencies(velmora-downloader velmora-downloader_lrelease)
    endif()
endif()
install(FILES ${language_qm} DESTINATION ${VELMORA_DOWNLOADER_TRANSLATIONS_INSTALL_DIR})
