/*
 * Searches two generated resource tables as if they were one. The main table comes first and the
 * extra one is tried only when the first yields nothing, so a file name present in both resolves
 * to the main entry.
 */
#include "ResourceTable.h"

#include "TuloBinaryData.h"
#include "TuloExtraBinaryData.h"

namespace tulo::resources
{
namespace
{
    using Getter = const char* (*) (const char*, int&);

    Resource findIn (std::string_view fileName, int count, const char* const* fileNames, const char* const* resourceNames,
                     Getter getNamedResource) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            // The whole name must match, case included. The getter wants the resource name, which
            // shares the index of the file name.
            if (fileName == fileNames[i])
            {
                // If the getter returns null for a match, the search goes on to later entries.
                int size = 0;
                if (const auto* data = getNamedResource (resourceNames[i], size))
                    return { data, static_cast<std::size_t> (size) };
            }
        }

        return {};
    }
} // namespace

Resource find (std::string_view fileName) noexcept
{
    if (const auto resource = findIn (fileName, TuloBinaryData::namedResourceListSize, TuloBinaryData::originalFilenames,
                                      TuloBinaryData::namedResourceList, TuloBinaryData::getNamedResource))
        return resource;

    return findIn (fileName, TuloExtraBinaryData::namedResourceListSize, TuloExtraBinaryData::originalFilenames,
                   TuloExtraBinaryData::namedResourceList, TuloExtraBinaryData::getNamedResource);
}

std::vector<std::string_view> names()
{
    // The views point into the tables' own strings, without copying. A name in both tables is
    // listed twice.
    std::vector<std::string_view> result;
    result.reserve (static_cast<std::size_t> (TuloBinaryData::namedResourceListSize + TuloExtraBinaryData::namedResourceListSize));

    for (int i = 0; i < TuloBinaryData::namedResourceListSize; ++i)
        result.emplace_back (TuloBinaryData::originalFilenames[i]);
    for (int i = 0; i < TuloExtraBinaryData::namedResourceListSize; ++i)
        result.emplace_back (TuloExtraBinaryData::originalFilenames[i]);

    return result;
}
} // namespace tulo::resources
