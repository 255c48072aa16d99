/*
 * Supplies shop icons, from embedded resources where a product has one and otherwise by download.
 * iconFor picks the source, and get queues an address on a single worker thread, returning a null
 * image in the meantime. The worker fetches and decodes, adds the result to the shared pending
 * list under its mutex and posts a call to the message thread, where deliverPending moves it into
 * images. The maps have no lock, so get, iconFor and the destructor belong on the message thread.
 */
#include "StoreIconCache.h"

#include "ResourceTable.h"
#include "services/transport/ServiceTransport.h"

#include <cstring>
#include <deque>

namespace tulo
{
namespace
{
    struct Size
    {
        juce::uint32 width = 0, height = 0;
    };

    // Bytes are combined one at a time, so neither the host's byte order nor the pointer's
    // alignment matters. The bytes 01 00 read as 256 here and as 1 in littleEndian16.
    juce::uint32 bigEndian16 (const juce::uint8* p) { return (juce::uint32 (p[0]) << 8) | p[1]; }
    juce::uint32 bigEndian32 (const juce::uint8* p) { return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3]; }
    juce::uint32 littleEndian16 (const juce::uint8* p) { return (juce::uint32 (p[1]) << 8) | p[0]; }

    enum class IconFormat
    {
        none,
        png,
        gif,
        jpeg
    };

    /** The format and the pixel size its header declares; `none` when the header cannot be read. */
    std::pair<IconFormat, Size> readDeclaredSize (const juce::uint8* data, std::size_t size)
    {
        static constexpr juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), then width and
        // height (4 each), so both reads stay inside the data.
        if (size >= 24 && std::memcmp (data, pngSignature, 8) == 0 && std::memcmp (data + 12, "IHDR", 4) == 0)
            return { IconFormat::png, { bigEndian32 (data + 16), bigEndian32 (data + 20) } };

        if (size >= 13 && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0))
        {
            // The decoder sizes its image by the first image descriptor, so both are checked.
            Size screen { littleEndian16 (data + 6), littleEndian16 (data + 8) };
            std::size_t at = 13;
            // Skips the global colour table when its flag is set. The low three bits give its
            // size: 7 means 2^8 = 256 entries of 3 bytes, so the first block starts at 13 + 768 =
            // 781.
            if ((data[10] & 0x80) != 0)
                at += 3u * (1u << ((data[10] & 7) + 1));
            while (at < size)
            {
                if (data[at] == 0x2c)
                {
                    if (at + 9 > size)
                        break;
                    Size frame { littleEndian16 (data + at + 5), littleEndian16 (data + at + 7) };
                    return { IconFormat::gif, { std::max (screen.width, frame.width), std::max (screen.height, frame.height) } };
                }
                // Before the first image, just extension blocks (0x21) are stepped over; anything
                // else, the trailer included, ends the search without a size.
                if (data[at] != 0x21 || at + 2 >= size)
                    break;
                at += 2;
                // Each sub-block is a length byte and that many bytes, hence the added 1; a length
                // of 0 ends the chain. A length that points past the end stops both loops through
                // their size tests.
                while (at < size && data[at] != 0)
                    at += data[at] + 1u;
                ++at;
            }
            return { IconFormat::none, {} };
        }

        if (size >= 4 && data[0] == 0xff && data[1] == 0xd8)
        {
            std::size_t at = 2;
            while (at + 1 < size)
            {
                if (data[at] != 0xff)
                    break;
                const auto marker = data[at + 1];
                // A marker may be preceded by extra 0xff fill bytes, so the scan moves on by one
                // until the real code appears.
                if (marker == 0xff)
                {
                    ++at;
                    continue;
                }
                at += 2;
                // These markers stand alone without a length field, so the next marker follows
                // directly.
                if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
                    continue;
                if (at + 2 > size)
                    break;
                const auto length = bigEndian16 (data + at);
                // Codes 0xc0 to 0xcf start a frame except c4, c8 and cc, whose segments do not
                // hold a picture size.
                const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
                if (startOfFrame)
                {
                    if (at + 7 > size)
                        break;
                    // After the two length bytes and one precision byte, height comes before
                    // width, the reverse of the order in Size.
                    return { IconFormat::jpeg, { bigEndian16 (data + at + 5), bigEndian16 (data + at + 3) } };
                }
                // Scan data follows 0xda, so no frame header is to be expected after it. The
                // length counts its own two bytes, which makes a value below 2 malformed.
                if (marker == 0xda || length < 2)
                    break;
                at += length;
            }
        }
        return { IconFormat::none, {} };
    }
} // namespace

//==============================================================================
/** The one icon thread: runs the queued fetches in order until asked to stop. */
class StoreIconCache::Worker : public juce::Thread
{
public:
    // Carries its own copies of the fetcher and the shared block, so the worker never reaches into
    // the cache object itself.
    struct Job
    {
        std::shared_ptr<Shared> shared;
        Fetcher fetcher;
        juce::String url;
    };

    // JUCE 7's ThreadPool cannot name its threads, so the pool of one is a named thread.
    Worker() : juce::Thread ("Tulo Store icons") {}

    ~Worker() override
    {
        {
            const std::lock_guard<std::mutex> held (queueLock);
            queue.clear();
        }
        // The flag is set before the signal; the other way round, the thread could wake, see no
        // request and sleep again. The explicit signal is needed because run waits on wake, not on
        // the thread's own event. A fetch in progress then has up to 4000 ms to end.
        signalThreadShouldExit();
        wake.signal();
        stopThread (4000);
    }

    void add (Job job)
    {
        {
            const std::lock_guard<std::mutex> held (queueLock);
            queue.push_back (std::move (job));
        }
        wake.signal();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            std::optional<Job> job;
            {
                const std::lock_guard<std::mutex> held (queueLock);
                if (! queue.empty())
                {
                    job = std::move (queue.front());
                    queue.pop_front();
                }
            }
            if (! job)
            {
                // A signal sent between the queue check and this wait is kept by the event, so a
                // job added in that gap is not missed.
                wake.wait (-1);
                continue;
            }
            runJob (*job);
        }
    }

private:
    void runJob (Job& job)
    {
        std::optional<juce::MemoryBlock> body;
        try
        {
            body = job.fetcher (job.url);
        }
        catch (...)
        {
            body.reset();
        }

        // Decoding happens here on the worker, outside the lock. A failed fetch still yields an
        // entry, with a null image that deliverPending skips.
        auto image = body ? decodeIcon (*body) : juce::Image();
        {
            const std::lock_guard<std::mutex> held (job.shared->mutex);
            job.shared->pending.emplace_back (job.url, std::move (image));
        }
        juce::MessageManager::callAsync ([shared = job.shared]
                                         {
                                             if (shared->owner != nullptr)
                                                 shared->owner->deliverPending(); });
    }

    std::mutex queueLock;
    std::deque<Job> queue;
    juce::WaitableEvent wake;
};

//==============================================================================
StoreIconCache::StoreIconCache (Fetcher iconFetcher, juce::String base)
    : fetcher (std::move (iconFetcher)), siteBase (std::move (base)), shared (std::make_shared<Shared>())
{
    shared->owner = this;
}

StoreIconCache::~StoreIconCache()
{
    // Clears the owner first, so calls already posted to the message thread find null and do
    // nothing. The shared block stays alive through the copies those calls hold.
    shared->owner = nullptr;
    worker.reset();
}

juce::Image StoreIconCache::get (const juce::String& url)
{
    if (const auto found = images.find (url); found != images.end())
        return found->second;

    // The null entry marks the address as asked for, so repeated calls while drawing queue it
    // once. It also stays after a failure or for an address that is not https, so neither is tried
    // again.
    images.emplace (url, juce::Image());
    if (url.startsWithIgnoreCase ("https://") && fetcher)
    {
        if (worker == nullptr)
        {
            worker = std::make_unique<Worker>();
            worker->startThread();
        }
        worker->add ({ shared, fetcher, url });
    }
    return {};
}

juce::Image StoreIconCache::iconFor (const juce::String& productId, const juce::String& iconUrl)
{
    auto embedded = embeddedByProduct.find (productId);
    // A missing embedded icon is stored too, as a null image, so the resource lookup runs once per
    // product id.
    if (embedded == embeddedByProduct.end())
        embedded = embeddedByProduct.emplace (productId, embeddedIcon (productId)).first;
    if (embedded->second.isValid())
        return embedded->second;

    if (iconUrl.isEmpty())
        return {};

    auto resolved = resolvedUrls.find (iconUrl);
    if (resolved == resolvedUrls.end())
        resolved = resolvedUrls.emplace (iconUrl, resolveSiteRelativeUrl (siteBase, iconUrl)).first;
    return get (resolved->second);
}

juce::Image StoreIconCache::embeddedIcon (const juce::String& productId)
{
    const auto fileName = "store-icon-" + productId.toLowerCase() + ".png";
    const auto resource = resources::find (fileName.toStdString());
    if (! resource || resource.size == 0)
        return {};
    return juce::ImageCache::getFromMemory (resource.data, static_cast<int> (resource.size));
}

juce::String StoreIconCache::resolveSiteRelativeUrl (const juce::String& base, const juce::String& iconUrl)
{
    // A base with a trailing slash and "/img/a.png" give the base without it, then
    // "/en/img/a.png". With an empty base the path is returned unchanged, and get then refuses to
    // fetch it.
    if (iconUrl.startsWithChar ('/') && ! iconUrl.startsWith ("//") && base.isNotEmpty())
        return base.trimCharactersAtEnd ("/") + "/en" + iconUrl;
    return iconUrl;
}

juce::Image StoreIconCache::decodeIcon (const juce::MemoryBlock& body)
{
    if (body.getSize() == 0 || body.getSize() > maxIconBytes)
        return {};

    const auto [format, declared] = readDeclaredSize (static_cast<const juce::uint8*> (body.getData()), body.getSize());
    // A tiny file may declare a huge picture; the decoder would allocate all of it first.
    if (format == IconFormat::none || declared.width == 0 || declared.height == 0 || declared.width > maxIconSide || declared.height > maxIconSide)
        return {};

    juce::MemoryInputStream stream (body, false);
    switch (format)
    {
        case IconFormat::png: return juce::PNGImageFormat().decodeImage (stream);
        case IconFormat::gif: return juce::GIFImageFormat().decodeImage (stream);
        case IconFormat::jpeg: return juce::JPEGImageFormat().decodeImage (stream);
        case IconFormat::none: break;
    }
    return {};
}

void StoreIconCache::deliverPending()
{
    std::vector<std::pair<juce::String, juce::Image>> arrived;
    {
        const std::lock_guard<std::mutex> held (shared->mutex);
        // Swapping takes the whole batch and keeps the lock short. If two icons were waiting, the
        // first posted call delivers both and the second finds nothing, so onIconsChanged fires
        // once.
        arrived.swap (shared->pending);
    }

    auto stored = false;
    for (auto& [url, image] : arrived)
    {
        if (! image.isValid())
            continue;
        images[url] = std::move (image);
        stored = true;
    }
    if (stored && onIconsChanged)
        onIconsChanged();
}

//==============================================================================
std::optional<juce::MemoryBlock> downloadStoreIcon (const juce::String& url)
{
    static constexpr vyr::FetchLimits limits { StoreIconCache::maxIconBytes, true, 2000, 1500 };
    const auto body = vyr::fetchServiceDocument (url.toStdString(), limits);
    if (! body || body->empty() || body->size() > StoreIconCache::maxIconBytes)
        return std::nullopt;
    return juce::MemoryBlock (body->data(), body->size());
}
} // namespace tulo
