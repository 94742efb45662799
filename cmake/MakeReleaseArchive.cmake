# Writes DIST_DIR/plugin-installer-VERSION.zip: one folder of that name with
# the two Windows programs, the Linux tool, README.md, LICENSE and SHA256SUMS
# over the other five. Same inputs, same archive bytes: the members come in a
# fixed order with fixed permissions and fixed times (SOURCE_DATE_EPOCH, or
# 2026-01-01 00:00 UTC), and the zip's local times are taken in UTC.
#
#   cmake -DVERSION=.. -DSOURCE_DIR=.. -DWIN32_TREE=.. -DLINUX_TOOL=.. -DDIST_DIR=..
#         -P MakeReleaseArchive.cmake
cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE)
foreach(input VERSION SOURCE_DIR WIN32_TREE LINUX_TOOL DIST_DIR)
  if(NOT ${input})
    message(FATAL_ERROR "MakeReleaseArchive.cmake: -D${input}= is missing")
  endif()
endforeach()

set(name plugin-installer-${VERSION})
set(stage ${DIST_DIR}/stage)
set(archive ${DIST_DIR}/${name}.zip)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${archive})
file(MAKE_DIRECTORY ${stage}/${name})

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(runnable ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
set(members)
function(stage_member source member)
  file(COPY_FILE ${source} ${stage}/${name}/${member})
  file(CHMOD ${stage}/${name}/${member} PERMISSIONS ${ARGN})
  set(members ${members} ${member} PARENT_SCOPE)
endfunction()
stage_member(${SOURCE_DIR}/README.md README.md ${readable})
stage_member(${SOURCE_DIR}/LICENSE LICENSE ${readable})
stage_member(${WIN32_TREE}/installer.exe installer.exe ${readable})
stage_member(${WIN32_TREE}/prepare-installer.exe prepare-installer.exe ${readable})
stage_member(${LINUX_TOOL} prepare-installer ${runnable})

# The format `sha256sum -c` reads: the hash, two spaces, the name.
set(sums "")
foreach(member IN LISTS members)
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
