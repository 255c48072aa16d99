#include "ServiceTransport.h"

#include "services/json/StrictJson.h"

#include <curl/curl.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <chrono>
#include <memory>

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
    /** libcurl's global set-up, once per process before the first transfer. The framework's own
    streams share the library; its global set-up is thread-safe from 7.84 on. */
    bool curlReady()
    {
        static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return ready;
    }

    class Transfer
    {
    public:
        Transfer (CURL* handleToRead, const FetchLimits& fetchLimits) : handle (handleToRead), limits (fetchLimits) {}

        static size_t receive (char* data, size_t size, size_t count, void* user)
        {
            return static_cast<Transfer*> (user)->take (data, size * count);
        }

        bool wasCutAtCap() const noexcept { return cutAtCap; }
        std::string takeBody() { return std::move (body); }

    private:
        /** Keeps the bytes as the fetch's reading rule says; anything short of the whole
            delivery ends the transfer. */
        size_t take (const char* data, size_t size)
        {
            // An error's body is not read at all.
            long status = 0;
            if (curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
                return CURL_WRITEFUNC_ERROR;

            std::size_t used = 0;
            if (! limits.chunked)
            {
                // One read of at most the cap: what lies beyond it is cut off.
                used = std::min (size, limits.byteCap - body.size());
                body.append (data, used);
                cutAtCap = used < size || body.size() >= limits.byteCap;
            }
            else
            {
                // Reads of up to 4096 bytes while no more than the cap has arrived.
                while (used < size && body.size() <= limits.byteCap)
                {
                    const auto piece = std::min<std::size_t> (4096, size - used);
                    body.append (data + used, piece);
                    used += piece;
                }
                cutAtCap = body.size() > limits.byteCap;
            }
            return cutAtCap ? CURL_WRITEFUNC_ERROR : size;
        }

        CURL* handle;
        const FetchLimits& limits;
        std::string body;
        bool cutAtCap = false;
    };

    struct HandleDeleter
    {
        void operator() (CURL* handle) const { curl_easy_cleanup (handle); }
    };
} // namespace

std::optional<std::string> fetchServiceDocument (std::string_view url, const FetchLimits& limits)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds (limits.deadlineMs);
    const auto msLeft = [&]
    { return static_cast<long> (std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count()); };

    if (! isServiceAddressAllowed (url) || limits.deadlineMs <= 0 || ! curlReady())
        return std::nullopt;

    const std::unique_ptr<CURL, HandleDeleter> handle (curl_easy_init());
    if (handle == nullptr)
        return std::nullopt;

    // The whole transfer, from name lookup to the last byte, ends at the deadline: libcurl
    // wakes for it whatever the server sends, so a trickling server cannot hold the thread
    // past it. Certificates are checked; only the two web schemes are spoken.
    const auto address = std::string (url);
    Transfer transfer (handle.get(), limits);
    auto* h = handle.get();
    const auto timeLeft = std::max (msLeft(), 1L);
    const bool configured = curl_easy_setopt (h, CURLOPT_URL, address.c_str()) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_HTTPGET, 1L) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_CONNECTTIMEOUT_MS, std::min (static_cast<long> (limits.connectTimeoutMs), timeLeft)) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_TIMEOUT_MS, timeLeft) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_WRITEFUNCTION, &Transfer::receive) == CURLE_OK
                            && curl_easy_setopt (h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (! configured)
        return std::nullopt;

    const auto result = curl_easy_perform (h);
    long status = 0;
    curl_easy_getinfo (h, CURLINFO_RESPONSE_CODE, &status);

    // A body cut at its cap ends the transfer on purpose; any other error is a failed fetch.
    const auto complete = result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.wasCutAtCap());
    if (! complete || status != 200 || Clock::now() > deadline)
        return std::nullopt;
    return transfer.takeBody();
}
} // namespace vyr
