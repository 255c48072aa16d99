#include "StoreIconCache.h"

#include "services/update/JoinUrl.h"

namespace tulo
{
StoreIconCache::StoreIconCache (IconDownload iconDownload, juce::String webServiceBaseAddress) : download (std::move (iconDownload)), baseAddress (std::move (webServiceBaseAddress))
{
}

StoreIconCache::~StoreIconCache()
{
    *alive = false;
}

juce::Image StoreIconCache::getIcon (const juce::String& iconPath)
{
    if (const auto found = icons.find (iconPath); found != icons.end())
        return found->second;

    const auto address = update::joinUrl (baseAddress, iconPath);
    if (! download || address.isEmpty() || requested[iconPath])
        return {};

    requested[iconPath] = true;
    juce::MessageManager::callAsync ([this, iconPath, address, stillAlive = alive]
                                     {
                                         if (! *stillAlive)
                                             return;
                                         auto image = download (address);
                                         if (! image.isValid())
                                             return;
                                         icons[iconPath] = image;
                                         if (onIconLoaded)
                                             onIconLoaded(); });
    return {};
}
} // namespace tulo
