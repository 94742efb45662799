# Writes DIST_DIR/plugin-installer-VERSION.zip: one folder of that name
# holding what `cmake --install` of the Windows tree and of the host tree puts
# into a prefix (bin/, lib/cmake/PluginInstaller/, share/doc/plugin-installer/),
# with the page of WASM_TREE in bin/ when it is given, and SHA256SUMS over all
# of it. Same inputs, same archive bytes: the members
# come in a fixed order with fixed permissions and fixed times
# (SOURCE_DATE_EPOCH, or 2026-01-01 00:00 UTC), and the zip's local times are
# taken in UTC.
#
#   cmake -DVERSION=.. -DWIN32_TREE=.. -DHOST_TREE=.. [-DWASM_TREE=..] -DDIST_DIR=.. -P MakeReleaseArchive.cmake
cmake_minimum_required(VERSION 3.19)  # file(CHMOD)
foreach(input VERSION WIN32_TREE HOST_TREE DIST_DIR)
  if(NOT ${input})
    message(FATAL_ERROR "MakeReleaseArchive.cmake: -D${input}= is missing")
  endif()
endforeach()

set(name plugin-installer-${VERSION})
set(stage ${DIST_DIR}/stage)
set(archive ${DIST_DIR}/${name}.zip)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${archive})

foreach(tree ${WIN32_TREE} ${HOST_TREE} ${WASM_TREE})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${tree} --prefix ${stage}/${name}
    OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "installing ${tree} into ${stage}/${name} failed")
  endif()
endforeach()

# The programs runnable, everything else readable, whatever the umask.
file(GLOB_RECURSE members RELATIVE ${stage}/${name} LIST_DIRECTORIES false ${stage}/${name}/*)
list(SORT members)
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(runnable ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
# The format `sha256sum -c` reads: the hash, two spaces, the name.
set(sums "")
foreach(member IN LISTS members)
  if(member MATCHES "^bin/" AND NOT member MATCHES "[.]html$")
    file(CHMOD ${stage}/${name}/${member} PERMISSIONS ${runnable})
  else()
    file(CHMOD ${stage}/${name}/${member} PERMISSIONS ${readable})
  endif()
  file(SHA256 ${stage}/${name}/${member} hash)
  string(APPEND sums "${hash}  ${member}\n")
endforeach()
file(WRITE ${stage}/${name}/SHA256SUMS "${sums}")
file(CHMOD ${stage}/${name}/SHA256SUMS PERMISSIONS ${readable})
list(APPEND members SHA256SUMS)

set(paths)
foreach(member IN LISTS members)
  list(APPEND paths ${name}/${member})
endforeach()
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  set(epoch 1767225600)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=UTC
    ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${paths}
  WORKING_DIRECTORY ${stage}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "writing ${archive} failed")
endif()
file(REMOVE_RECURSE ${stage})
message(STATUS "${archive}")
