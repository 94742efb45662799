# What the host tree adds to a release: the CMake package with its toolchain
# file and the documents for `cmake --install` (the Windows tree installs its
# two programs), and the `dist` target that writes the release archive: the
# tree both install (and the page's tree, when it is given), with SHA256SUMS.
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
# The README for those who have the programs and the package, not this tree;
# the pictures it shows lie beside it.
set(doc_dir share/doc/plugin-installer)
install(FILES ${CMAKE_SOURCE_DIR}/docs/plugin-authors.md DESTINATION ${doc_dir} RENAME README.md)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/docs/dialog.png ${CMAKE_SOURCE_DIR}/docs/success.png ${CMAKE_SOURCE_DIR}/docs/dialog-cp932.png
  DESTINATION ${doc_dir})

if(INSTALLER_WIN32_TREE)
  set(INSTALLER_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE PATH "Where the dist target writes the release archive")
  set(INSTALLER_WASM_TREE "" CACHE PATH "The page's tree, whose page the release archive carries beside the programs")
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND}
      -DVERSION=${PROJECT_VERSION}
      -DWIN32_TREE=${INSTALLER_WIN32_TREE}
      -DHOST_TREE=${CMAKE_BINARY_DIR}
      -DWASM_TREE=${INSTALLER_WASM_TREE}
      -DDIST_DIR=${INSTALLER_DIST_DIR}
      -P ${CMAKE_CURRENT_LIST_DIR}/MakeReleaseArchive.cmake
    DEPENDS prepare-installer
    VERBATIM)
endif()
