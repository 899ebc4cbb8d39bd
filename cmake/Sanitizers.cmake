# The native build runs its tests under ASan and UBSan; any report fails the test.
if(FLAREVANE_SANITIZE)
    if(WIN32)
        message(FATAL_ERROR "Sanitizers are for the native build only")
    endif()
    set(FLAREVANE_SANITIZER_FLAGS
        -fsanitize=address,undefined,float-cast-overflow
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${FLAREVANE_SANITIZER_FLAGS})
    add_link_options(${FLAREVANE_SANITIZER_FLAGS})
endif()
