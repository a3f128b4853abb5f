# korvan_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable, run by CTest as one test; a failure prints the failing cases.
function(korvan_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE korvan_options ${ARG_LIBS} GTest::gmock_main)
    set(labels unit)
    if(ARG_LABELS)
        set(labels ${ARG_LABELS})
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        ENVIRONMENT "KORVAN_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORVAN_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
