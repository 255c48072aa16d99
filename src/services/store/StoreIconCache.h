#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace tulo
{
/** Product icons by path below the web service's base address. A miss asks the download
    routine, when there is one, on a later message-loop turn, and calls `onIconLoaded` when it
    gives an image. This form is given no routine by the product, so nothing is downloaded.
    Message thread. */
class StoreIconCache
{
public:
    using IconDownload = std::function<juce::Image (const juce::String& address)>;

    StoreIconCache (IconDownload download, juce::String webServiceBaseAddress);
    ~StoreIconCache();

    /** The cached icon, or an invalid image (and a request) on a miss. */
    juce::Image getIcon (const juce::String& iconPath);

    std::function<void()> onIconLoaded;

private:
    IconDownload download;
    juce::String baseAddress;
    std::map<juce::String, juce::Image> icons;
    std::map<juce::String, bool> requested;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreIconCache)
};
} // namespace tulo
