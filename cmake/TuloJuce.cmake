# JUCE's modules compile once, into one static library that every target links.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE leaves out its bundled codecs and does not link the system ones.
pkg_check_modules(TULO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

# Samples load from http(s) links through the system's libcurl, which checks certificates.
pkg_check_modules(TULO_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(tulo_juce STATIC)

target_link_libraries(tulo_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        PkgConfig::TULO_CODECS
        PkgConfig::TULO_CURL
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# Every config macro lives here and only here: they change class layouts.
target_compile_definitions(tulo_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

# ThreadSanitizer only sees the synchronisation of code it instrumented: the framework's locks,
# thread joins and hand-overs must be built with it too, or they show up as false races.
if("thread" IN_LIST TULO_SANITIZE)
    target_compile_options(tulo_juce PRIVATE -fsanitize=thread)
endif()

# The framework's code that parses bytes from outside (text, XML, streams and zip in juce_core;
# the audio format readers) is built with AddressSanitizer in the sanitizer build, so that a
# read past a buffer inside a reader fails a test instead of passing unseen.
if("address" IN_LIST TULO_SANITIZE)
    foreach(_tulo_module IN ITEMS juce_core juce_audio_basics juce_audio_formats)
        set_property(SOURCE "${JUCE_MODULES_DIR}/${_tulo_module}/${_tulo_module}.cpp"
            APPEND PROPERTY COMPILE_OPTIONS -fsanitize=address -fno-omit-frame-pointer)
    endforeach()
    # Whatever links the framework (build tools too) links the sanitizer's runtime with it.
    target_link_options(tulo_juce INTERFACE -fsanitize=address)
endif()

# Line tables are enough for JUCE's frames in a backtrace, and much cheaper to build.
target_compile_options(tulo_juce PRIVATE $<$<CONFIG:Debug>:-g1>)

set_target_properties(tulo_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Consumers see the module headers as system headers, so JUCE's own warnings
# never mix with ours.
target_include_directories(tulo_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:tulo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tulo_juce INTERFACE
    $<TARGET_PROPERTY:tulo_juce,COMPILE_DEFINITIONS>)
