# The Plug-in Installer for a plug-in author's own build, with CMake 3.20 or
# newer (OUTPUT may hold $<CONFIG> from 3.20 on; the NT and 9X names are told
# from targets at the end of the calling folder, cmake_language(DEFER), 3.19):
#
#   find_package(PluginInstaller REQUIRED)
#   add_plugin_installer(<name> NT <target-or-file> 9X <target-or-file> OUTPUT <file> ...)
#
# Besides the function (AddPluginInstaller.cmake says what it takes) it gives
#   PluginInstaller::prepare-installer  an imported executable: the preparation
#                                       tool of the build machine, for steps and
#                                       tests of one's own (--inspect, --extract-nt)
#   PluginInstaller_PREPARE_TOOL        that tool's path
#   PluginInstaller_INSTALLER           the unprepared installer.exe
#   PluginInstaller_TOOLCHAIN_FILE      the mingw-w64 toolchain file beside this one
# and, as find_package does for every package, PluginInstaller_FOUND,
# PluginInstaller_DIR and PluginInstaller_VERSION (with _MAJOR, _MINOR, _PATCH,
# _TWEAK). The tool ships for x86-64 Linux and for Windows; on any other build
# machine the package is not found, and says so.
if(CMAKE_VERSION VERSION_LESS 3.20)
  set(PluginInstaller_FOUND FALSE)
  set(PluginInstaller_NOT_FOUND_MESSAGE "needs CMake 3.20 or newer (this is ${CMAKE_VERSION})")
  return()
endif()
if(NOT CMAKE_HOST_WIN32 AND NOT (CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux" AND
                                 CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$"))
  set(PluginInstaller_FOUND FALSE)
  string(CONCAT PluginInstaller_NOT_FOUND_MESSAGE
    "this build machine (${CMAKE_HOST_SYSTEM_NAME} ${CMAKE_HOST_SYSTEM_PROCESSOR}) is not supported: the package "
    "carries the preparation tool for x86-64 Linux (bin/prepare-installer) and for Windows "
    "(bin/prepare-installer.exe), and preparing an installer here needs prepare-installer built for "
    "${CMAKE_HOST_SYSTEM_NAME} ${CMAKE_HOST_SYSTEM_PROCESSOR}")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/AddPluginInstaller.cmake")
plugin_installer_programs(PluginInstaller_INSTALLER PluginInstaller_PREPARE_TOOL)
set(PluginInstaller_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-w64-mingw32.cmake")

foreach(file "${PluginInstaller_INSTALLER}" "${PluginInstaller_PREPARE_TOOL}" "${PluginInstaller_TOOLCHAIN_FILE}")
  if(NOT EXISTS "${file}")
    set(PluginInstaller_FOUND FALSE)
    set(PluginInstaller_NOT_FOUND_MESSAGE "${file} is missing from the installed package")
    return()
  endif()
endforeach()

if(NOT TARGET PluginInstaller::prepare-installer)
  add_executable(PluginInstaller::prepare-installer IMPORTED)
  # A program of the build machine: a cross build's emulator for its own
  # Windows programs (wine, say) must not start it.
  set_target_properties(PluginInstaller::prepare-installer PROPERTIES
    IMPORTED_LOCATION "${PluginInstaller_PREPARE_TOOL}"
    CROSSCOMPILING_EMULATOR "")
endif()
