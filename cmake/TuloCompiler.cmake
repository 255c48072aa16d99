# Compiler launcher, warnings and sanitizers for our own targets.

find_program(TULO_CCACHE ccache)
if(TULO_CCACHE)
    # JUCE uses __DATE__, CI clones into another folder, and the sanitizer builds compile the
    # same JUCE objects in other build folders: without these settings ccache would not hit.
    # pch_defines lets it cache the files compiled with a precompiled header.
    set(_tulo_launcher
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=1"
        ${TULO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_tulo_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tulo_launcher})
endif()

# GNU ld spends most of a minute on the test binary's debug information, lld a few seconds: the
# link is the last step before every phase's tests.
find_program(TULO_LLD ld.lld)
if(TULO_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Everything our own targets compile with: warnings and, in the sanitizer builds, the
# sanitizers. JUCE's modules get neither, so their objects are the same in every build folder
# and ccache compiles them once per machine (TuloJuce.cmake names the few sanitizer exceptions).
add_library(tulo_options INTERFACE)
target_compile_options(tulo_options INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunused -Wformat=2
    -Wimplicit-fallthrough)
if(TULO_WERROR)
    target_compile_options(tulo_options INTERFACE -Werror)
endif()

# GCC 12 at -O2/-O3 reports string and array accesses that cannot happen (its inliner sees
# impossible lengths, GCC PR 105651 and kin): in optimised builds they stay warnings there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tulo_options INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=array-bounds -Wno-error=maybe-uninitialized>)
endif()

# A sound must not depend on the block size, on the build type or on the processor: GCC
# otherwise fuses a multiply and an add wherever it likes (in C++ it defaults to
# -ffp-contract=fast), differently in a block loop than in its one-sample form, and only in
# the clones for processors that have FMA. Where a fused multiply-add is meant, the code
# writes std::fma, which every clone then computes alike.
target_compile_options(tulo_options INTERFACE -ffp-contract=off)

# Which versions of the cloned hot loops the build contains: "auto" the baseline and the
# AVX2 + FMA ones, picked by the processor as the program loads; "plain" only the baseline;
# "fma" only the AVX2 + FMA one (it then runs only on processors that have it). The last two
# exist to check that every version gives the same bits.
set(TULO_CLONES "auto" CACHE STRING "Versions of the cloned hot loops: auto, plain or fma")
set_property(CACHE TULO_CLONES PROPERTY STRINGS auto plain fma)
if(TULO_CLONES STREQUAL "plain")
    target_compile_definitions(tulo_options INTERFACE TULO_NO_TARGET_CLONES=1)
elseif(TULO_CLONES STREQUAL "fma")
    target_compile_definitions(tulo_options INTERFACE TULO_ONLY_FMA_CLONES=1)
elseif(NOT TULO_CLONES STREQUAL "auto")
    message(FATAL_ERROR "TULO_CLONES must be auto, plain or fma, not '${TULO_CLONES}'")
endif()

if(TULO_SANITIZE)
    list(JOIN TULO_SANITIZE "," _tulo_san)
    target_compile_options(tulo_options INTERFACE -fsanitize=${_tulo_san} -fno-omit-frame-pointer)
    target_link_options(tulo_options INTERFACE -fsanitize=${_tulo_san})
    target_compile_definitions(tulo_options INTERFACE TULO_NO_TARGET_CLONES=1)
    if("undefined" IN_LIST TULO_SANITIZE)
        target_compile_options(tulo_options INTERFACE -fno-sanitize-recover=undefined)
    endif()
endif()
