#include "ResourceTable.h"

#include "TuloBinaryData.h"

namespace tulo::resources
{
Resource find (std::string_view fileName) noexcept
{
    for (int i = 0; i < TuloBinaryData::namedResourceListSize; ++i)
    {
        if (fileName == TuloBinaryData::originalFilenames[i])
        {
            int size = 0;
            if (const auto* data = TuloBinaryData::getNamedResource (TuloBinaryData::namedResourceList[i], size))
                return { data, static_cast<std::size_t> (size) };
        }
    }

    return {};
}

std::vector<std::string_view> names()
{
    std::vector<std::string_view> result;
    result.reserve (static_cast<std::size_t> (TuloBinaryData::namedResourceListSize));

    for (int i = 0; i < TuloBinaryData::namedResourceListSize; ++i)
        result.emplace_back (TuloBinaryData::originalFilenames[i]);

    return result;
}
} // namespace tulo::resources
