# add_plugin_installer(<name> NT <target-or-file> 9X <target-or-file> OUTPUT <file>)
#
# A target <name>, built by default, that writes OUTPUT: the installer with the
# NT and the 9x build of the plug-in in its two slots, written by the
# preparation tool of the build host (prepare-installer on Linux,
# prepare-installer.exe on Windows). A DLL given as a target is built first.
# OUTPUT is written again whenever either DLL, the installer or the tool
# changes. When the tool refuses a DLL, the build fails with its message.
# Relative DLL paths are taken from the current source folder, a relative
# OUTPUT from the current build folder. Needs CMake 3.17.

# The installed layout: this file lies in <prefix>/lib/cmake/PluginInstaller,
# the programs in <prefix>/bin.
function(plugin_installer_programs installer_var tool_var)
  get_filename_component(bin "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../../bin" ABSOLUTE)
  set(tool "${bin}/prepare-installer")
  if(CMAKE_HOST_WIN32)
    string(APPEND tool ".exe")
  endif()
  set(${installer_var} "${bin}/installer.exe" PARENT_SCOPE)
  set(${tool_var} "${tool}" PARENT_SCOPE)
endfunction()

function(add_plugin_installer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NT;9X;OUTPUT" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_plugin_installer(${name}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(keyword NT 9X OUTPUT)
    if(NOT arg_${keyword})
      message(FATAL_ERROR "add_plugin_installer(${name}): ${keyword} is missing")
    endif()
  endforeach()

  # A target stands for the file it builds; naming it in DEPENDS orders the
  # build and re-runs the tool whenever the file is linked again.
  set(depends)
  foreach(build NT 9X)
    if(TARGET "${arg_${build}}")
      set(image_${build} "$<TARGET_FILE:${arg_${build}}>")
      list(APPEND depends "${arg_${build}}")
    else()
      get_filename_component(image_${build} "${arg_${build}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND depends "${image_${build}}")
    endif()
  endforeach()
  get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")

  plugin_installer_programs(installer tool)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${tool}" --nt "${image_NT}" --9x "${image_9X}" -o "${output}" "${installer}"
    DEPENDS ${depends} "${installer}" "${tool}"
    COMMENT "Preparing ${arg_OUTPUT} with the NT and the 9x build of the plug-in"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
endfunction()
