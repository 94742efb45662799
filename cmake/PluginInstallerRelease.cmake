# What the host tree adds to a release: the documents and the CMake package
# with its toolchain file for `cmake --install` (the Windows tree installs its two programs), and the
# `dist` target that writes the release archive.
include(CMakePackageConfigHelpers)
set(package_dir lib/cmake/PluginInstaller)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/PluginInstallerConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${CMAKE_CURRENT_LIST_DIR}/PluginInstallerConfig.cmake
  ${CMAKE_BINARY_DIR}/PluginInstallerConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/AddPluginInstaller.cmake
  ${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-w64-mingw32.cmake
  DESTINATION ${package_dir})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  DESTINATION share/doc/plugin-installer)

if(INSTALLER_WIN32_TREE)
  set(INSTALLER_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE PATH "Where the dist target writes the release archive")
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND}
      -DVERSION=${PROJECT_VERSION}
      -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DWIN32_TREE=${INSTALLER_WIN32_TREE}
      -DLINUX_TOOL=$<TARGET_FILE:prepare-installer>
      -DDIST_DIR=${INSTALLER_DIST_DIR}
      -P ${CMAKE_CURRENT_LIST_DIR}/MakeReleaseArchive.cmake
    DEPENDS prepare-installer
    VERBATIM)
endif()
