# The Plug-in Installer for a plug-in author's own build:
#
#   find_package(PluginInstaller REQUIRED)
#   add_plugin_installer(<name> NT <target-or-file> 9X <target-or-file> OUTPUT <file>)
#
# Also sets PluginInstaller_INSTALLER (the unprepared installer.exe) and
# PluginInstaller_PREPARE_TOOL (the preparation tool of the build host).
# add_plugin_installer finds the programs from its own folder
# (CMAKE_CURRENT_FUNCTION_LIST_DIR, new in 3.17).
if(CMAKE_VERSION VERSION_LESS 3.17)
  set(PluginInstaller_FOUND FALSE)
  set(PluginInstaller_NOT_FOUND_MESSAGE "needs CMake 3.17 or newer")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/AddPluginInstaller.cmake")
plugin_installer_programs(PluginInstaller_INSTALLER PluginInstaller_PREPARE_TOOL)

foreach(program "${PluginInstaller_INSTALLER}" "${PluginInstaller_PREPARE_TOOL}")
  if(NOT EXISTS "${program}")
    set(PluginInstaller_FOUND FALSE)
    set(PluginInstaller_NOT_FOUND_MESSAGE "${program} is missing from the installed package")
  endif()
endforeach()
