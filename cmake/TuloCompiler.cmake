# Compiler launcher, warnings and sanitizers for our own targets.

find_program(TULO_CCACHE ccache)
if(TULO_CCACHE)
    # JUCE uses __DATE__, and CI clones into another folder: without these two
    # settings ccache would never hit.
    set(_tulo_launcher
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${TULO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_tulo_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tulo_launcher})
endif()

add_library(tulo_warnings INTERFACE)
target_compile_options(tulo_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunused -Wnull-dereference -Wformat=2
    -Wimplicit-fallthrough)
if(TULO_WERROR)
    target_compile_options(tulo_warnings INTERFACE -Werror)
endif()

if(TULO_SANITIZE)
    list(JOIN TULO_SANITIZE "," _tulo_san)
    add_compile_options(-fsanitize=${_tulo_san} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_tulo_san})
    if("undefined" IN_LIST TULO_SANITIZE)
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()
