# Helpers shared by every target of the project.

set(QUENLOR_WARNINGS -Wall -Wextra)

# Sanitizers: every target, LeakSanitizer included (it comes with
# AddressSanitizer); a report ends the process with an error. Debian's
# compiler drops its default --as-needed when a sanitizer is on, which would
# make every test load every library named on its link line (OpenCV, and
# through it a second OpenCL loader): ask for it back.
if(QUENLOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined -Wl,--as-needed)
endif()

# Fuzzing: every object gets libFuzzer's coverage counters and the
# sanitizers; only the fuzz targets link libFuzzer's main (fuzz/).
if(QUENLOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUENLOR_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # The instrumentation keeps loops marked for vectorising from being
  # vectorised; clang would warn about each of them.
  #
  # What the fuzzer sees of a run must depend on the input alone, or a run
  # with a fixed seed would not repeat itself (scripts/fuzz.sh). Two things
  # depend on where the system places the program, which moves from run to
  # run: UBSan's check of dynamic types looks each type up in a cache hashed
  # by the address of its vtable, and its hits and misses are branches; and
  # the deepest stack that a run reached, which the fuzzer counts as
  # coverage, shifts with the stack's alignment. Both are left out here; the
  # sanitizer build still checks dynamic types.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
    -fno-sanitize-coverage=stack-depth -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-pass-failed)
  add_link_options(-fsanitize=address,undefined)
endif()

# quenlor_library(NAME DIR [DEPS ...]): a library of every .cpp directly in DIR.
# A folder without sources yet gives an interface library, so that the
# targets that depend on it need not change when its first file arrives.
function(quenlor_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${QUENLOR_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Numeric code: results are pinned to single-precision arithmetic in the
# order written, so no fused multiply-add and no fast-math reassociation.
function(quenlor_exact_float target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
