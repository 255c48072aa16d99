# Precompiled headers: the framework's modules and the standard headers that nearly every
# file of ours includes take longer to parse than most of our files take to compile. The
# lowest layer precompiles them once per build folder and every later target of ours with the
# same flags reuses that header; the test binary adds GoogleTest to a header of its own.
# juce_dsp stays out: its SIMDRegister overloads of jmin and jmax break calls that name a
# template argument (jmax<juce::int64>) in files that never asked for it.
option(TULO_PRECOMPILE_HEADERS "Precompile the framework's and the standard headers" ON)

set(TULO_PRECOMPILED_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <algorithm>
    <array>
    <atomic>
    <chrono>
    <cmath>
    <cstdint>
    <cstring>
    <functional>
    <limits>
    <map>
    <memory>
    <mutex>
    <optional>
    <set>
    <string>
    <thread>
    <utility>
    <vector>)

# tulo_precompile_headers(<target>): the target precompiles the common header.
# tulo_precompile_headers(<target> REUSE <other>): the target reuses <other>'s header (their
# compile flags must match, -fPIC against -fPIE and the visibility included, or GCC refuses it
# with -Winvalid-pch, an error under -Werror).
# tulo_precompile_headers(<target> HEADERS <extra>...): its own header with extra headers.
function(tulo_precompile_headers target)
    cmake_parse_arguments(PCH "" "REUSE" "HEADERS" ${ARGN})
    if(NOT TULO_PRECOMPILE_HEADERS)
        return()
    endif()
    if(PCH_REUSE)
        target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE})
    else()
        target_precompile_headers(${target} PRIVATE ${TULO_PRECOMPILED_HEADERS} ${PCH_HEADERS})
    endif()
endfunction()
