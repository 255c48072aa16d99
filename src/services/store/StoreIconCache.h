#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tulo
{
/** The product icons drawn on the store's cards: an embedded icon when the program has one for
    the product, otherwise the icon at the card's address, fetched once over https on one
    background thread and decoded there. Until an icon arrives, and for good when it cannot be
    had, the answer is a null image. Message thread, except where noted. */
class StoreIconCache
{
public:
    using Fetcher = std::function<std::optional<juce::MemoryBlock> (const juce::String& url)>;

    /** What the cache shares with its thread and the messages that thread posts; it outlives
        the cache while either holds it. */
    struct Shared
    {
        std::mutex mutex;
        std::vector<std::pair<juce::String, juce::Image>> pending; // guarded by `mutex`
        StoreIconCache* owner = nullptr; // message thread only; null once the cache is gone
    };

    static constexpr std::size_t maxIconBytes = 524288;
    static constexpr int maxIconSide = 1024;

    StoreIconCache (Fetcher fetcher, juce::String siteBase);
    ~StoreIconCache();

    /** The icon at this address, or a null image (and the first time, a fetch for an https
        address). */
    juce::Image get (const juce::String& url);

    /** A card's icon: the embedded one, else the one at its address; a site-relative address
        ("/img/x.png") is taken below the site base's "/en". Allocates nothing once the card
        has been asked for. */
    juce::Image iconFor (const juce::String& productId, const juce::String& iconUrl);

    /** The program's own "store-icon-<lower-case id>.png", or a null image. */
    static juce::Image embeddedIcon (const juce::String& productId);

    /** The site base without its trailing "/" + "/en" + the path, for a path starting with one
        "/" when there is a base; any other address unchanged. */
    static juce::String resolveSiteRelativeUrl (const juce::String& siteBase, const juce::String& iconUrl);

    /** Decodes a fetched body of 1 to 524,288 bytes whose PNG, GIF or JPEG header declares at
        most 1024 x 1024 pixels; anything else gives a null image before a pixel is allocated.
        Any thread. */
    static juce::Image decodeIcon (const juce::MemoryBlock& body);

    /** Takes what the thread delivered into the cache; on the message thread. */
    void deliverPending();

    /** Called after downloaded icons were stored. */
    std::function<void()> onIconsChanged;

private:
    class Worker;

    Fetcher fetcher;
    juce::String siteBase;
    std::shared_ptr<Shared> shared;
    std::map<juce::String, juce::Image> images;
    std::map<juce::String, juce::Image> embeddedByProduct;
    std::map<juce::String, juce::String> resolvedUrls;
    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreIconCache)
};

/** The body at an icon address: a GET with 1500 ms to connect and no redirects, nothing unless
    the answer is 200 with 1 to 524,288 bytes within 2000 ms of the call. The deadline cancels
    the stream, so a server that trickles cannot hold the caller past it. Any thread; blocks. */
std::optional<juce::MemoryBlock> downloadStoreIcon (const juce::String& url);
} // namespace tulo
