# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# velmoraui_add_designer_plugin(<target>)
#
# Makes the shared library <target> a Qt Designer plugin as well, in the
# install tree and in the build tree.
#
# Designer (and QUiLoader) look for custom-widget plugins in the "designer"
# subfolder of every Qt plugin path, so QT_PLUGIN_PATH=<dir>/plugins is enough
# to make a non-system install visible. Installing into Qt's own prefix goes
# to Qt's plugin folder, where Designer looks without help.
#
# The plugin is a symbolic link to the installed library rather than a copy:
# an application that links the library and also loads the plugin
# (QUiLoader) then maps one library, so there is one class of each kind and
# qobject_cast works on the widgets the plugin creates.
#
# Windows has no dependable links, and its loader keeps a DLL loaded by full
# path apart from one of the same name elsewhere: a copy in the plugin folder
# would be a second library in the process. There the plugin folder holds the
# one and only VelmoraUI.dll, in the build tree and when installed (the
# import library stays in lib/), and applications find it at start through
# PATH, so that QPluginLoader's LoadLibrary of the same path hands back the
# module already loaded.
#
# Sets the cache variables VELMORAUI_DESIGNER_PLUGIN_DIR (the install folder,
# relative: under the prefix) and VELMORAUI_BUILD_PLUGIN_PATH (the build
# tree's Qt plugin path).

include(VelmoraUIInstallDir)

set(_velmoraui_designer_plugin_dir "${CMAKE_CURRENT_LIST_DIR}")

# Qt's prefix and plugin folder, for the Qt major version being built against.
function(_velmoraui_qt_plugin_location prefix_var plugins_var)
    if(QT_MAJOR_VERSION EQUAL 6)
        set(prefix "${QT6_INSTALL_PREFIX}")
        set(plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    else()
        get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
        execute_process(COMMAND "${qmake}" -query QT_INSTALL_PREFIX
            OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND "${qmake}" -query QT_INSTALL_PLUGINS
            OUTPUT_VARIABLE plugins OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    set(${prefix_var} "${prefix}" PARENT_SCOPE)
    set(${plugins_var} "${plugins}" PARENT_SCOPE)
endfunction()

function(velmoraui_add_designer_plugin target)
    _velmoraui_qt_plugin_location(qt_prefix qt_plugins)
    get_filename_component(real_prefix "${CMAKE_INSTALL_PREFIX}" REALPATH)
    get_filename_component(real_qt_prefix "${qt_prefix}" REALPATH)
    # Relative defaults follow the prefix, also one given to cmake --install
    # --prefix, so a scratch install never writes into Qt's own folders.
    if(qt_plugins AND real_prefix STREQUAL real_qt_prefix)
        set(default_dir "${qt_plugins}/designer")
        if(IS_ABSOLUTE "${default_dir}")
            file(RELATIVE_PATH relative "${qt_prefix}" "${default_dir}")
            if(NOT relative MATCHES "^\\.\\./")
                set(default_dir "${relative}")
            endif()
        endif()
    elseif(WIN32)
        # Where Qt for Windows keeps its own: <prefix>/plugins/designer.
        set(default_dir "plugins/designer")
    else()
        set(default_dir "${CMAKE_INSTALL_LIBDIR}/qt${QT_MAJOR_VERSION}/plugins/designer")
    endif()
    velmoraui_install_dir(VELMORAUI_DESIGNER_PLUGIN_DIR "${default_dir}"
        "Folder that receives the Qt Designer plugin (relative: under the install prefix)"
        full_plugin_dir)
    set(plugin_dir "$CACHE{VELMORAUI_DESIGNER_PLUGIN_DIR}")
    message(STATUS "Qt Designer plugin folder: ${full_plugin_dir}")

    # Named as the library file is (its OUTPUT_NAME, which may carry a suffix).
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    set(plugin_file_name ${CMAKE_SHARED_LIBRARY_PREFIX}${output_name}${CMAKE_SHARED_LIBRARY_SUFFIX})
    if(WIN32)
        # The DLL itself is installed there (install(TARGETS) with the
        # RUNTIME DESTINATION in VELMORAUI_DESIGNER_PLUGIN_DIR); nothing to add.
    else()
        # The link's target is only known at generate time (the library's
        # SONAME file name), the install prefix only at install time.
        set(VELMORAUI_LINK_DIR "${plugin_dir}")
        set(VELMORAUI_LINK_NAME "${plugin_file_name}")
        set(VELMORAUI_LINK_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
        set(VELMORAUI_LINK_TARGET "$<TARGET_SONAME_FILE_NAME:${target}>")
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}DesignerPluginLink.cmake")
        configure_file("${_velmoraui_designer_plugin_dir}/VelmoraUIDesignerPluginLink.cmake.in"
            "${script}.in" @ONLY)
        file(GENERATE OUTPUT "${script}" INPUT "${script}.in")
        install(SCRIPT "${script}")
    endif()

    # The build tree doubles as a plugin path: QT_PLUGIN_PATH=<build>/plugins.
    set(VELMORAUI_BUILD_PLUGIN_PATH "${PROJECT_BINARY_DIR}/plugins" CACHE INTERNAL
        "Qt plugin path whose designer folder holds the built plugin")
    if(WIN32)
        set_target_properties(${target} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${VELMORAUI_BUILD_PLUGIN_PATH}/designer")
    else()
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORAUI_BUILD_PLUGIN_PATH}/designer"
            COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}>
                    "${VELMORAUI_BUILD_PLUGIN_PATH}/designer/${plugin_file_name}"
            VERBATIM)
    endif()
endfunction()
