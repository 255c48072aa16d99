#include "ServiceTransport.h"

#include "services/json/StrictJson.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vyr
{
juce::File serviceCacheFolder()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "news";
    options.filenameSuffix = ".settings";
    options.folderName = "Quorin Systems";
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options.getDefaultFile().getParentDirectory();
}

bool isServiceStoreUsable (const juce::File& folder, std::string_view storeId)
{
    if (storeId.empty() || storeId.size() > 64 || folder.getFullPathName().isEmpty())
        return false;
    return std::all_of (storeId.begin(), storeId.end(), [] (char c)
                        { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}

std::optional<std::string> loadServiceFile (const juce::File& file, std::size_t byteCap)
{
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (byteCap))
        return std::nullopt;
    juce::MemoryBlock content;
    if (! file.loadFileAsData (content) || content.getSize() > byteCap)
        return std::nullopt;
    return std::string (static_cast<const char*> (content.getData()), content.getSize());
}

void replaceServiceFile (const juce::File& file, std::string_view text)
{
    if (! file.getParentDirectory().createDirectory())
        return;
    file.replaceWithData (text.data(), text.size());
}

bool isServiceAddressAllowed (std::string_view url)
{
    if (! isWellFormedUrl (url))
        return false;
    if (url.substr (0, 8) == "https://")
        return true;
    if (url.substr (0, 7) != "http://")
        return false;

    const auto rest = url.substr (7);
    const auto authority = rest.substr (0, rest.find_first_of ("/?#"));
    const auto host = authority.front() == '[' ? authority.substr (0, authority.find (']') + 1) : authority.substr (0, authority.find (':'));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

namespace
{
    /** Cancels a stream when the deadline passes before it is disarmed; cancelling makes the
    stream's blocked connect or read give up from the fetching thread's side. */
    class StreamDeadline
    {
    public:
        StreamDeadline (juce::WebInputStream& streamToCancel, std::chrono::steady_clock::time_point deadline)
            : stream (streamToCancel), watcher ([this, deadline]
                                                { watch (deadline); })
        {
        }

        ~StreamDeadline()
        {
            {
                const std::lock_guard<std::mutex> held (lock);
                disarmed = true;
            }
            wake.notify_all();
            watcher.join();
        }

        bool hasExpired() const
        {
            const std::lock_guard<std::mutex> held (lock);
            return expired;
        }

    private:
        void watch (std::chrono::steady_clock::time_point deadline)
        {
            std::unique_lock<std::mutex> held (lock);
            if (wake.wait_until (held, deadline, [this]
                                 { return disarmed; }))
                return;
            expired = true;
            held.unlock();
            stream.cancel();
        }

        juce::WebInputStream& stream;
        mutable std::mutex lock;
        std::condition_variable wake;
        bool disarmed = false, expired = false;
        std::thread watcher;
    };
} // namespace

std::optional<std::string> fetchServiceDocument (std::string_view url, const FetchLimits& limits)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds (limits.deadlineMs);
    const auto pastDeadline = [&]
    { return std::chrono::steady_clock::now() > deadline; };

    if (! isServiceAddressAllowed (url))
        return std::nullopt;

    juce::WebInputStream stream (juce::URL (juce::String::fromUTF8 (url.data(), static_cast<int> (url.size()))), false);
    stream.withConnectionTimeout (limits.connectTimeoutMs).withNumRedirectsToFollow (0);

    std::string body;
    bool complete = false;
    {
        const StreamDeadline guard (stream, deadline);
        if (! stream.connect (nullptr) || stream.getStatusCode() != 200)
            return std::nullopt;

        if (! limits.chunked)
        {
            body.resize (limits.byteCap);
            std::size_t got = 0;
            while (got < limits.byteCap && ! stream.isExhausted() && ! guard.hasExpired())
            {
                const auto n = stream.read (body.data() + got, static_cast<int> (limits.byteCap - got));
                if (n < 0)
                    return std::nullopt;
                if (n == 0)
                    break;
                got += static_cast<std::size_t> (n);
            }
            body.resize (got);
        }
        else
        {
            char chunk[4096];
            while (body.size() <= limits.byteCap && ! stream.isExhausted())
            {
                if (guard.hasExpired())
                    return std::nullopt;
                const auto n = stream.read (chunk, static_cast<int> (sizeof (chunk)));
                if (n < 0)
                    return std::nullopt;
                if (n == 0)
                    break;
                body.append (chunk, static_cast<std::size_t> (n));
            }
        }
        // A transfer the stream gave up on (its own low-speed limit, a reset) ends its reads
        // early like a finished one: only an error-free stream has delivered the whole body.
        const bool cutAtCap = body.size() >= limits.byteCap;
        complete = ! guard.hasExpired() && (cutAtCap || ! stream.isError());
    }

    if (! complete || pastDeadline())
        return std::nullopt;
    return body;
}
} // namespace vyr
