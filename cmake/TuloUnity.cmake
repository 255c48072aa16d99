# Batched compilation of our own files: with TULO_UNITY_BUILD on, the files of one folder
# compile together, TULO_UNITY_BATCH_SIZE at a time in the order of their names. The builds
# that only CI makes (Release and the sanitizers) use it: each batch parses the framework's
# headers and instantiates the common templates once instead of once per file. Batches never
# span folders, so names at file scope (anonymous namespaces, statics, using-directives) must
# differ between the files of one folder; a clash fails the build there. A file that cannot
# share its unit sets SKIP_UNITY_BUILD_INCLUSION. Files with their own compile options or
# definitions always compile alone.
option(TULO_UNITY_BUILD "Compile our own files in batches, one folder at a time" OFF)
set(TULO_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of the batched build")

# tulo_unity_batches(<target> [PLACES <files>...]): the target's own .cpp files compile in
# batches by folder. A target built of a selection of a larger list names that list as PLACES:
# its files then keep the places, and so the neighbours, they have in the whole list's batches.
# Call it where the target is created (source properties belong to that directory).
function(tulo_unity_batches target)
    if(NOT TULO_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 batches "" "" "PLACES")
    if(batches_PLACES)
        set(sources ${batches_PLACES})
    else()
        get_target_property(sources ${target} SOURCES)
    endif()
    set(folders)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR NOT source MATCHES "^${CMAKE_SOURCE_DIR}/")
            continue()
        endif()
        get_filename_component(folder "${source}" DIRECTORY)
        file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${folder}")
        string(MAKE_C_IDENTIFIER "${folder}" key)
        if(NOT DEFINED count_${key})
            set(count_${key} 0)
        endif()
        math(EXPR batch "${count_${key}} / ${TULO_UNITY_BATCH_SIZE}")
        math(EXPR count_${key} "${count_${key}} + 1")
        # A file left out keeps its place, so that its neighbours' batches stay as they were.
        get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
        if(NOT skip)
            set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${key}_${batch}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
