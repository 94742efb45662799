# The page's tree: WebAssembly with Debian's emscripten (apt-get install
# emscripten). Its toolchain file, then what it leaves to the caller: its
# compiler's JavaScript tools find their node modules (acorn) in Debian's
# folder only through NODE_PATH, and node itself runs this tree's build
# programs and test programs, without the threads flag the toolchain would
# add, which today's node refuses.
set(EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${EMSCRIPTEN_TOOLCHAIN})
  message(FATAL_ERROR "${EMSCRIPTEN_TOOLCHAIN} not found (apt-get install emscripten)")
endif()
find_program(NODE_JS_EXECUTABLE NAMES nodejs node)
if(NOT NODE_JS_EXECUTABLE)
  message(FATAL_ERROR "node not found (apt-get install nodejs)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_JS_EXECUTABLE})
include(${EMSCRIPTEN_TOOLCHAIN})

set(EMSCRIPTEN_NODE_PATH /usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
