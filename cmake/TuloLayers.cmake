# Our code builds into one static library per layer; each layer globs the
# sources of its subsystem folders, so adding a file needs no CMake edit. EXCLUDE is a
# regular expression of paths that some other target builds.

function(tulo_add_layer name)
    cmake_parse_arguments(LAYER "" "EXCLUDE" "DIRS;LINKS" ${ARGN})

    set(sources)
    foreach(dir IN LISTS LAYER_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp"
            "${CMAKE_SOURCE_DIR}/src/${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    if(LAYER_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${LAYER_EXCLUDE}")
    endif()

    add_library(${name} STATIC ${sources})
    if(NOT sources)
        # A layer whose subsystems have no code yet still has to link.
        target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/EmptyLayer.cpp")
    endif()

    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${LAYER_LINKS} PRIVATE tulo_options)
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    tulo_unity_batches(${name})

    # The first layer precompiles the common headers; the layers above it reuse them.
    get_property(first GLOBAL PROPERTY TULO_FIRST_LAYER)
    if(first)
        tulo_precompile_headers(${name} REUSE ${first})
    else()
        set_property(GLOBAL PROPERTY TULO_FIRST_LAYER ${name})
        tulo_precompile_headers(${name})
    endif()
endfunction()
