#pragma once

/** The machine's embedded resource table: artwork, typefaces, sounds, example mappings and
    the disk-track blob, compiled into the executable in a fixed order. Immutable; any thread. */
class EmbeddedResources
{
public:
    EmbeddedResources() = delete;

    /** The bytes of the entry whose name hashes like `name`, with `size` set to their count;
        null and 0 for a null, empty or unknown name. Allocates nothing. */
    static const char* lookupByName (const char* name, int& size) noexcept;

    /** The hash the table is keyed by: h = h * 31 + byte, bytes taken as signed, wrapping. */
    static unsigned int nameHash (const char* name) noexcept;

    static const int resourceCount;
    /** Resource names and the file names they were made from, index-aligned, in table order. */
    static const char* const* const resourceNames;
    static const char* const* const fileNames;
};
