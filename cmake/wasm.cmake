# Build for the web with Debian's emscripten: the engine as WebAssembly and
# JavaScript. GMP, MPFR and GoogleTest come from the folder GRAVITY_WASM_DEPS
# that scripts/wasm.sh fills from Debian's source packages. The tests run
# under node.
# Debian's emscripten has a frozen library cache built for JavaScript
# exceptions only: every object is compiled and linked with -fexceptions.
set(CMAKE_C_FLAGS_INIT -fexceptions)
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")

# emscripten 3.1.6 fetches the wasm file by its path when fetch() exists,
# which node 18 and later have: node is told to have none, and reads the file.
find_program(GRAVITY_NODE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GRAVITY_NODE} --no-experimental-fetch)

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The 5 MB stack of emscripten 3.1.6 by default; from 3.1.25 on it is 64 KB,
# which MPFR's temporaries overflow at the precisions the number tables read
# (seen with Debian 13's 3.1.69).
if(EMSCRIPTEN_VERSION VERSION_GREATER_EQUAL 3.1.25)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -sSTACK_SIZE=5MB")
endif()

# The environment carries the folder into try_compile projects as well.
if(GRAVITY_WASM_DEPS)
  set(ENV{GRAVITY_WASM_DEPS} "${GRAVITY_WASM_DEPS}")
elseif(DEFINED ENV{GRAVITY_WASM_DEPS})
  set(GRAVITY_WASM_DEPS "$ENV{GRAVITY_WASM_DEPS}")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${GRAVITY_WASM_DEPS})

if(GRAVITY_WASM_DEPS)
  # The host's pkg-config, reading only the wasm libraries' .pc files
  # (emscripten 3.1.69's own toolchain file sets PKG_CONFIG_LIBDIR; the path
  # comes first all the same).
  set(PKG_CONFIG_EXECUTABLE pkg-config)
  set(ENV{PKG_CONFIG_PATH} "${GRAVITY_WASM_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} "${GRAVITY_WASM_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
