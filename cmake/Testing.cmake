include(GoogleTest)

# korvan_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable; its cases are discovered when CTest runs, not at build time.
function(korvan_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE korvan_options ${ARG_LIBS} GTest::gmock_main)
    set(labels unit)
    if(ARG_LABELS)
        set(labels ${ARG_LABELS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        PROPERTIES LABELS "${labels}"
        ENVIRONMENT "KORVAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        ENVIRONMENT_MODIFICATION "KORVAN_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
endfunction()
