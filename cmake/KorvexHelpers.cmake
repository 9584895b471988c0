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
