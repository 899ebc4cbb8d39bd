# GoogleTest: natively Debian's libgtest-dev; for Windows built from the sources
# that Debian's googletest package installs, with the cross compiler.
if(WIN32)
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # The sources define the GTest::gtest and GTest::gtest_main aliases themselves.
else()
    find_package(GTest REQUIRED)
endif()

# One CTest test per test program; under Wine the emulator runs it.
function(flarevane_add_test_program name)
    add_executable(${name} ${ARGN})
    flarevane_warnings(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()

# A test program whose tests open real windows: on Windows it runs in a Wine
# virtual desktop.
function(flarevane_add_window_test_program name)
    add_executable(${name} ${ARGN})
    flarevane_warnings(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-desktop-run gtest $<TARGET_FILE:${name}> --gtest_brief=1)
endfunction()
