# korvex_add_subdirectories(<dir>): add every direct child of <dir> that has a CMakeLists.txt.
# Each subsystem owns its folder's CMakeLists.txt, so adding a subsystem touches no shared file.
function(korvex_add_subdirectories dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# korvex_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable whose cases CTest
# discovers one by one. Widget tests run on Qt's offscreen platform.
function(korvex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvex_test_support GTest::gtest GTest::gmock Qt6::Test)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEX_TEST=1" TIMEOUT 120)
endfunction()

# korvex_add_bench(<name> SOURCES ... LIBS ... [GOOGLE_BENCHMARK] [SMOKE_ARGS ...]): one benchmark
# executable, run by hand to measure. When the tests are built it is also the ctest
# `BenchSmoke.<name>`: the bench run once with KORVEX_BENCH_SMOKE=1 (bench/support/bench_smoke.h),
# over a little work and without judging its figures, so that a bench that no longer runs to its
# end fails CI. GOOGLE_BENCHMARK links Google Benchmark; such a bench's main() returns
# korvex::bench::runGoogleBenchmarks (bench/support/google_bench_main.h), which fails the run when
# a benchmark reports an error. A hand-written bench returns non-zero itself when its work fails.
function(korvex_add_bench name)
  cmake_parse_arguments(ARG "GOOGLE_BENCHMARK" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # A runtime folder of its own, removed at its end (bench/CMakeLists.txt).
  if(TARGET korvex_bench_runtime_dir)
    target_link_libraries(${name} PRIVATE korvex_bench_runtime_dir)
  endif()
  if(ARG_GOOGLE_BENCHMARK)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
  if(KORVEX_BUILD_TESTS)
    add_test(NAME BenchSmoke.${name} COMMAND ${name} ${ARG_SMOKE_ARGS})
    set_tests_properties(BenchSmoke.${name} PROPERTIES
      ENVIRONMENT "KORVEX_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;KORVEX_TEST=1"
      TIMEOUT 120 LABELS bench-smoke)
  endif()
endfunction()
