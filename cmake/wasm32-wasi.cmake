# WebAssembly for the page: Debian's clang with the wasi-libc, libc++ and
# compiler-rt packages for wasm32 (scripts/setup installs them).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")

find_program(MIRVEX_WASM_CLANG NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_CXX_COMPILER "${MIRVEX_WASM_CLANG}")
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# A test program cannot run here; compile checks make libraries instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions cross the core, and a failed allocation ends the run: the
# module is a third smaller without them. Nothing asks a type its name or
# casts down (typeid, dynamic_cast): without their records the module
# drops 3 KB more. SIMD128 lets loops over bytes go sixteen at a time.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti -msimd128 -flto")
# Linked as one program: what the page never calls (the Windows desktop's
# dropped file, say) goes, and the page keeps its 200 KB. The linker
# optimises as the compiler would; each function keeps the size or speed
# it was compiled for.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-flto -Wl,--lto-O3")
