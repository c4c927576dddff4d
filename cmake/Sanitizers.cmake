# Instrumented builds: the address and undefined-behaviour sanitizers for the
# whole tree (QUILLORA_SANITIZE), and on top of them the coverage that
# libFuzzer needs (QUILLORA_FUZZ, clang only). Any report ends the program
# with an error, so a test or a fuzz run that meets one fails.
option(QUILLORA_SANITIZE "Build everything with the address and undefined-behaviour sanitizers" OFF)
option(QUILLORA_FUZZ "Build the fuzz targets of fuzz/ (clang's libFuzzer) in place of the tests" OFF)

if(QUILLORA_SANITIZE OR QUILLORA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (CXX=clang++): libFuzzer comes with it")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
