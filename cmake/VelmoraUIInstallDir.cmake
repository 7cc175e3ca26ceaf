# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# velmoraui_install_dir(<var> <default> <doc> <full_var>)
#
# The cache variable <var>: a folder that cmake --install fills, relative
# folders under the install prefix, whose default <default> depends on the
# prefix. It follows a changed prefix (and default) until someone sets it by
# hand; emptied, it takes the default again. Sets <full_var> to the folder
# with the prefix in front where it is relative.

function(velmoraui_install_dir var default doc full_var)
    set(${var} "${default}" CACHE STRING "${doc}")
    if(NOT ${var}
       OR (DEFINED _${var}_DEFAULT AND "$CACHE{${var}}" STREQUAL "$CACHE{_${var}_DEFAULT}"))
        set_property(CACHE ${var} PROPERTY VALUE "${default}")
    endif()
    set(_${var}_DEFAULT "${default}" CACHE INTERNAL "")
    if(IS_ABSOLUTE "$CACHE{${var}}")
        set(${full_var} "$CACHE{${var}}" PARENT_SCOPE)
    else()
        set(${full_var} "${CMAKE_INSTALL_PREFIX}/$CACHE{${var}}" PARENT_SCOPE)
    endif()
endfunction()
