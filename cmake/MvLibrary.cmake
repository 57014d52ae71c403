# mv_library(<name> [DEPS <targets>...] [TEST_DEPS <targets>...]
#            [TSAN_SOURCES <files>...] [TSAN_TEST_DEPS [<targets>...]])
# Every *.cpp of the folder makes the library. Every *.cpp of its tests/ folder
# makes one GoogleTest executable <name>_tests, one CTest test; every
# *.cpp of tests/tsan/ makes <name>_tsan_tests, built and run only in the
# ThreadSanitizer configuration (MV_TSAN=ON), where the other tests are not.
# TSAN_SOURCES: in that configuration the library is made of these sources
# alone. For a library whose threaded code is a small corner of it (the fonts
# of the drawings, the export's sender, the progress of the windows) and which
# no threaded test of a later library needs whole: the rest would be compiled
# once more under ThreadSanitizer for nothing. A threaded test that needs more
# of it fails to link, naming what is missing. TSAN_TEST_DEPS, even empty:
# what the threaded tests link instead of TEST_DEPS, so that the test support
# of the other tests is not compiled under ThreadSanitizer only to be left out.

# The libraries below, and the test support below them, are compiled
# MV_UNITY_BATCH sources to a unit (a unity build). A library source is small
# beside the standard and project headers it includes, and the inline
# functions and templates those give are compiled again in every unit: eight
# sources of the geometry library took 11 s of processor time as one unit
# against 28 s one by one, and every library is compiled twice, once for each
# sanitizer. Their sources keep their file-local names distinct across the
# whole library, so that any of them may meet in a unit. A library that others
# are adding sources to joins once it is settled.
#
# MV_UNITY_BATCH is 32 for libraries and test programs alike: against 8 for
# libraries and 16 for tests, a clean build of both sanitized trees took 19 %
# less processor time (2 281 s to 1 842 s), which is what brings a clean
# build and test on two cores under 20 minutes. The price is paid on editing:
# one changed file recompiles a unit of up to 32 files (under a minute at
# worst); a build of your own may take a smaller batch.
set(MV_UNITY_BATCH 32 CACHE STRING "Sources compiled together as one unit in the unity builds")
set(MV_UNITY_LIBRARIES platform baselib vztlib calclib_options calclib_aprinfo calclib_geometry calclib_intake
    calclib_acquisition calclib_oversteps calclib_joints calclib_situation calclib_aprload calclib_chain
    calclib_ride calclib_detectors dblib calclib_detection grlib reportlib uilib calclib_dataset calclib_ridecontrol
    mv_testmain calclib_aprinfo_testing calclib_chain_testing calclib_detection_testing calclib_detectors_testing
    calclib_geometry_testing calclib_intake_testing calclib_oversteps_testing calclib_ride_testing dblib_testing
    grlib_testing reportlib_testing calclib_dataset_testing calclib_ridecontrol_testing
    sheetlib mv_core mv calclib_options_testing sheetlib_testing)
# Not uilib_testing: the toolkit's test environment registers itself as its
# source is linked, and in one unit with the dialog driver it came into the
# display-free tests of uilib as well, which then failed for want of a display.
# MV_UNITY_ALONE names one source (from the top of the tree) compiled on its
# own, outside any unit: scripts/mutate rebuilds it for every mutant, and in
# a unit each mutant would recompile seven other files with it.
set(MV_UNITY_ALONE "" CACHE STRING "A source compiled outside the unity units")
function(mv_unity_library target)
  if(target IN_LIST MV_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MV_UNITY_BATCH})
    if(MV_UNITY_ALONE)
      set_source_files_properties("${PROJECT_SOURCE_DIR}/${MV_UNITY_ALONE}" TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
endfunction()

# Test code is most of the compile time, and most of that is code generation,
# not parsing: a precompiled header of GoogleTest and the standard headers
# (some 100 MB) took as long to load in every unit as the headers took to
# parse, so there is none. Test code is compiled without optimisation (-O0;
# the libraries under test keep -Og), which takes a third off the time of a
# test unit, with line tables only (-g1), enough for the sanitizers' back
# traces. The checks of undefined behaviour, which double the time a test
# file takes to compile, stay on the libraries under test: the test programs
# and their support libraries run under AddressSanitizer alone.
# A benchmark build is the exception: the benchmarks run the test support
# (the fake situations, the generated rides) inside what they time, so there
# it keeps the build's own optimisation; at -O0 the geometry detector's
# figure fell to a third.
function(mv_test_code_options target)
  if(NOT MV_BENCH)
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL STATIC_LIBRARY)
    mv_unity_library(${target})
  endif()
  if(MV_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    # AddressSanitizer checks the test code's memory accesses through calls
    # into its run time instead of inline: the same checks, and a test unit
    # compiles in a tenth less processor time (baselib's first unit 54 s to
    # 48 s, the joints' 19.5 s to 17.0 s), the test code not being where a
    # run spends its time. The libraries under test keep the inline checks.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE --param=asan-instrumentation-with-call-threshold=0)
    endif()
  endif()
endfunction()

# The test files of one program are compiled MV_UNITY_BATCH at a time as one
# unit (a unity build): the headers are parsed, and the templates they share
# are compiled, once per unit instead of once per file. A unit's headers alone
# take some 6 s of the 20 to 25 s a unit of eight test files takes. At -O0,
# sixteen files to a unit took 12 % (baselib's tests) and 23 % (the
# detectors') less processor time than eight, thirty-two some 20 % less than
# sixteen. So that the helpers of two test files never meet in one unit, each
# test file holds its helpers and tests in a namespace named after the file
# (kmdata_test.cpp: kmdata_test).
# A program that is not position independent leaves the loader no
# relocations to apply, which halves its start under the sanitizers.
function(mv_test_build_options target)
  mv_test_code_options(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MV_UNITY_BATCH})
  # A test fixture in an unnamed namespace is fine in a file of its own; in a
  # unit of several files GCC would warn about every test derived from it.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  if(NOT MV_TSAN)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# A test program runs as one CTest test, all its cases in one process, in an
# order shuffled anew each run, so that a case that leans on what another left
# behind fails. The seed comes from GTEST_RANDOM_SEED (scripts/test sets and
# prints it; 0 or unset: the time); the program prints it too, and the same
# seed gives the same order. LAUNCHER: a command the program runs under
# (xvfb-run -a for the window tests); ENVIRONMENT: more variables.
# A fresh build has no times of an earlier run, and CTest then starts the
# programs in the order they are declared, which started the longest of them
# among the last and left one core to finish it alone. Their usual times
# under the sanitizers (seconds, in a clean run on two loaded cores) start
# them first; only the order counts, and a program not named here starts
# after them. The main window's tests, declared last of all, took 78 s and
# started last, the other core idle for most of that.
set(MV_TEST_COSTS calclib_ridecontrol_tests=86 mv_window_tests=78 calclib_dataset_tests=46 sheetlib_tests=37
    uilib_window_tests=31 vztlib_tests=30 dblib_tests=22 calclib_detectors_tests=16 calclib_ride_tests=14
    mv_core_tests=12 calclib_geometry_tests=12 tools_tests=11 uilib_tests=9
    calclib_geometry_tsan_tests=19 calclib_ridecontrol_tsan_tests=18)
function(mv_add_test_program exe)
  cmake_parse_arguments(A "" "" "LABELS;LAUNCHER;ENVIRONMENT" ${ARGN})
  add_test(NAME ${exe} COMMAND ${A_LAUNCHER} $<TARGET_FILE:${exe}> --gtest_shuffle)
  foreach(entry IN LISTS MV_TEST_COSTS)
    if(entry MATCHES "^${exe}=(.*)$")
      set_tests_properties(${exe} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # A whole program takes far longer than one case did (the slowest, the data
  # file's, some 20 s under the sanitizers), and far longer on a busy machine.
  set_tests_properties(${exe} PROPERTIES
    LABELS "${A_LABELS}" TIMEOUT 1800
    ENVIRONMENT "MV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_ENVIRONMENT)
    set_property(TEST ${exe} APPEND PROPERTY ENVIRONMENT ${A_ENVIRONMENT})
  endif()
endfunction()

function(mv_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;TSAN_SOURCES;TSAN_TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(MV_TSAN AND A_TSAN_SOURCES)
    list(TRANSFORM A_TSAN_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  endif()
  if(MV_TSAN AND (DEFINED A_TSAN_TEST_DEPS OR "TSAN_TEST_DEPS" IN_LIST A_KEYWORDS_MISSING_VALUES))
    set(A_TEST_DEPS ${A_TSAN_TEST_DEPS})
  endif()
  add_library(${name} STATIC ${srcs})
  mv_unity_library(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(NOT BUILD_TESTING)
    return()
  endif()
  if(MV_TSAN)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tsan/*.cpp)
    set(exe ${name}_tsan_tests)
  else()
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    set(exe ${name}_tests)
  endif()
  if(tsrcs)
    add_executable(${exe} ${tsrcs})
    target_link_libraries(${exe} PRIVATE ${name} mv_testmain ${A_TEST_DEPS})
    mv_test_build_options(${exe})
    mv_add_test_program(${exe} LABELS ${name})
    if(MV_TSAN)
      add_dependencies(all_tsan_tests ${exe})
    endif()
  endif()
endfunction()
