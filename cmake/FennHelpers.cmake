# Small helpers shared by the subsystem folders.

# fenn_add_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest program of the native build; every TEST in it becomes a ctest test.
function(fenn_add_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(FENN_WINDOWS OR FENN_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# fenn_add_fuzzer(NAME SOURCES fuzz_x.cpp LIBS lib)
# A libFuzzer target (LLVMFuzzerTestOneInput), built only in the clang fuzz build
# (-DFENN_FUZZ=ON). ctest runs it for FENN_FUZZ_SECONDS from the seed folder
# tests/fuzz-seeds/NAME when that exists.
function(fenn_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT FENN_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz-seeds/${name})
    set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz-seeds/${name})
  endif()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${FENN_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1 ${corpus} ${seeds})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# fenn_add_wine_test(NAME name TARGET program)
# A Windows test program of the windows build, run by ctest under Wine on a private X server,
# in the build's own Wine prefix (of its slot, when the Wine tests run side by side). It passes
# when the program exits with 0.
function(fenn_add_wine_test)
  cmake_parse_arguments(ARG "" "NAME;TARGET" "" ${ARGN})
  add_test(NAME ${ARG_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/on-xvfb.sh
                   ${CMAKE_SOURCE_DIR}/tests/wine/run-in-prefix.sh ${CMAKE_BINARY_DIR}/wineprefix
                   $<TARGET_FILE:${ARG_TARGET}>)
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS wine RESOURCE_GROUPS wine:1 TIMEOUT 900)
endfunction()

# fenn_add_parts()
# Adds every subfolder of the current folder that has a CMakeLists.txt: each part of a subsystem
# keeps its own build description.
macro(fenn_add_parts)
  file(GLOB fenn_parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(fenn_part ${fenn_parts})
    if(EXISTS ${fenn_part}/CMakeLists.txt)
      add_subdirectory(${fenn_part})
    endif()
  endforeach()
endmacro()
