/*
 * Forwards lookups and name lists to the generated binary data, with a guard for missing names.
 */
#include "EmbeddedResources.h"

#include "TuloBinaryData.h"

const char* EmbeddedResources::lookupByName (const char* name, int& size) noexcept
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;

    return TuloBinaryData::getNamedResource (name, size);
}

unsigned int EmbeddedResources::nameHash (const char* name) noexcept
{
    // The signed cast gives the same hash whether plain char is signed or not. "ab" gives 97 * 31
    // + 98 = 3105.
    unsigned int hash = 0;
    if (name != nullptr)
        for (; *name != 0; ++name)
            hash = 31u * hash + static_cast<unsigned int> (static_cast<signed char> (*name));
    return hash;
}

const int EmbeddedResources::resourceCount = TuloBinaryData::namedResourceListSize;
const char* const* const EmbeddedResources::resourceNames = TuloBinaryData::namedResourceList;
const char* const* const EmbeddedResources::fileNames = TuloBinaryData::originalFilenames;
