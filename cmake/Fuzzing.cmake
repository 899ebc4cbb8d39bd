# The fuzz build: everything instrumented for libFuzzer's coverage, under
# AddressSanitizer and UndefinedBehaviorSanitizer; any report stops the run.
if(FLAREVANE_FUZZ)
    if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build is native and needs clang")
    endif()
    set(FLAREVANE_FUZZ_FLAGS
        -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${FLAREVANE_FUZZ_FLAGS})
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
