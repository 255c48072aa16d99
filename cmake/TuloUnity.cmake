# Batched compilation of our own files: with TULO_UNITY_BUILD on, the files of one folder
# compile together, TULO_UNITY_BATCH_SIZE at a time in the order of their names. The builds
# that only CI makes (Release and the sanitizers) use it: each batch parses the framework's
# headers and instantiates the common templates once instead of once per file. Batches never
# span folders, so names at file scope (anonymous namespaces, statics, using-directives) must
# differ between the files of one folder; a clash fails the build there. A file that cannot
# share its unit sets SKIP_UNITY_BUILD_INCLUSION. Files with their own compile options or
# definitions (set before the target is made) always compile alone.
option(TULO_UNITY_BUILD "Compile our own files in batches, one folder at a time" OFF)
set(TULO_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of the batched build")

# tulo_unity_batches(<target> [PLACES <files>...]): the target's own .cpp files compile in
# batches by folder. A target built of a selection of a larger list names that list as PLACES:
# its files then keep the places, and so the neighbours, they have in the whole list's batches.
# Call it where the target is created (source properties belong to that directory).
#
# The batches are files of our own rather than CMake's unity sources: CMake's include each file
# by its absolute path, so a batch compiled in another clone never matched the compiler cache.
# Ours include each file by its path relative to the batch, the same in every clone.
function(tulo_unity_batches target)
    if(NOT TULO_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 batches "" "" "PLACES")
    get_target_property(own ${target} SOURCES)
    if(batches_PLACES)
        set(sources ${batches_PLACES})
    else()
        set(sources ${own})
    endif()
    set(folder_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
    set(batch_keys)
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
        # A file left out keeps its place, so that its neighbours' batches stay as they were;
        # a file with flags of its own compiles alone.
        if(NOT source IN_LIST own)
            continue()
        endif()
        get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(options "${source}" COMPILE_OPTIONS)
        get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
        get_source_file_property(no_pch "${source}" SKIP_PRECOMPILE_HEADERS)
        if(skip OR options OR definitions OR no_pch)
            continue()
        endif()
        set(name "${key}_${batch}")
        if(NOT DEFINED batch_${name})
            list(APPEND batch_keys ${name})
            set(batch_${name} "")
        endif()
        file(RELATIVE_PATH included "${folder_dir}" "${source}")
        string(APPEND batch_${name} "#include \"${included}\"\n")
        set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    foreach(name IN LISTS batch_keys)
        # Written only when its text changes, so that an unchanged batch is not recompiled.
        file(CONFIGURE OUTPUT "${folder_dir}/${name}.cpp" CONTENT "${batch_${name}}" @ONLY)
        target_sources(${target} PRIVATE "${folder_dir}/${name}.cpp")
    endforeach()
endfunction()
