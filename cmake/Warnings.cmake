# One warning policy for the whole tree, errors included.
function(flarevane_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Werror
        -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Wnull-dereference -Wdouble-promotion
        -Wimplicit-fallthrough)
endfunction()
