# The VST3 wrapper of Debian's JUCE 7.0.5, mended in a copy that the VST3 target compiles in
# place of the original; Debian's files stay as they are (docs/building.md).
#
# The wrapper keeps the run loop of every attached editor in a std::multiset, and
# `unregisterHandlerForFrame` erases by value, which removes every entry for that run loop. A
# host that gives all its editor windows one run loop (JUCE's own host does) then loses the
# plug-in's event handling for every editor when one closes, and the others freeze. Later
# JUCE versions erase the one entry; so does the copy.

set(TULO_VST3_WRAPPER_ORIGINAL "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(TULO_VST3_WRAPPER_ENTRY "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")

# Compiles target's VST3 wrapper from the mended copy instead of the module's own file.
function(tulo_use_mended_vst3_wrapper target)
    set(broken "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });")
    set(mended "refreshAttachedEventLoop ([this, runLoop] { if (const auto entry = hostRunLoops.find (runLoop); entry != hostRunLoops.end()) hostRunLoops.erase (entry); });")

    if(NOT EXISTS "${TULO_VST3_WRAPPER_ORIGINAL}" OR NOT EXISTS "${TULO_VST3_WRAPPER_ENTRY}")
        message(FATAL_ERROR "The VST3 wrapper to mend is not at ${TULO_VST3_WRAPPER_ORIGINAL}: "
            "this build expects Debian's juce-modules-source 7.0.5 (cmake/TuloVst3WrapperPatch.cmake).")
    endif()
    file(READ "${TULO_VST3_WRAPPER_ORIGINAL}" text)
    string(FIND "${text}" "${broken}" first)
    string(FIND "${text}" "${broken}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The line of JUCE's VST3 wrapper that cmake/TuloVst3WrapperPatch.cmake mends "
            "is not found once in ${TULO_VST3_WRAPPER_ORIGINAL}:\n    ${broken}\n"
            "The framework has changed: check whether unregisterHandlerForFrame still erases every entry "
            "of the run loop, then mend or drop the patch.")
    endif()
    string(REPLACE "${broken}" "${mended}" text "${text}")

    # Written only when it changes, so a new configure does not rebuild the wrapper.
    set(copy "${CMAKE_BINARY_DIR}/juce-mended/juce_VST3_Wrapper.cpp")
    file(WRITE "${copy}.new" "${text}")
    configure_file("${copy}.new" "${copy}" COPYONLY)
    file(REMOVE "${copy}.new")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TULO_VST3_WRAPPER_ORIGINAL}")

    # The module's file only includes the wrapper; the copy takes its place in this target, and
    # finds the wrapper's neighbours ("../utility/...") beside the original.
    set_source_files_properties("${TULO_VST3_WRAPPER_ENTRY}" PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE "${copy}")
    set_source_files_properties("${copy}" PROPERTIES
        COMPILE_OPTIONS "-iquote;${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
endfunction()
