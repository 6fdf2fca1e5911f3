# -DSUITE_FUZZ=ON (with clang) compiles the tree with the address and undefined-behaviour sanitizers and
# libFuzzer's coverage, for the targets in fuzz/. Use a build tree of its own: scripts/fuzz.
option(SUITE_FUZZ "Build the libFuzzer targets of fuzz/ (clang; a separate build tree)" OFF)
if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
