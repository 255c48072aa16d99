#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vyr
{
/** The folder in which the service stores keep their files: the user's application-data
    folder followed by "Quorin Systems", as the framework's properties files would place it. */
juce::File serviceCacheFolder();

/** A store id of 1 to 64 bytes of a-z, 0-9, "-" and "_" in a folder with a path. A store that
    fails this reads nothing and writes nothing. */
bool isServiceStoreUsable (const juce::File& folder, std::string_view storeId);

/** The whole file when it exists, is not a folder and holds at most `byteCap` bytes. */
std::optional<std::string> loadServiceFile (const juce::File& file, std::size_t byteCap);

/** Makes the folder and replaces the file's content through a temporary file; an empty text
    deletes the file. Nothing happens when the folder cannot be made. */
void replaceServiceFile (const juce::File& file, std::string_view text);

/** Whether the service may be asked at this address: a well-formed "https://" address, or plain
    "http://" to a loopback host only, since a feed over plain http on a real network can be
    spoofed by anyone on the way. */
bool isServiceAddressAllowed (std::string_view url);

/** How one fetch reads its answer: at most about `byteCap` bytes (one read of exactly the cap,
    or chunks while no more than the cap has arrived) and within `deadlineMs` of the call's start,
    connection included. The deadline bounds every wait of the transfer, not only the wait for
    the next byte, so a server that trickles cannot hold the calling thread past it. */
struct FetchLimits
{
    std::size_t byteCap = 0;
    bool chunked = false;
    int deadlineMs = 0;
    int connectTimeoutMs = 2500;
};

/** A plain GET over libcurl, certificates checked, no redirects followed, `connectTimeoutMs`
    to connect; nothing unless the answer is 200 and complete within the limits. Any thread;
    blocks until the answer or the deadline. */
std::optional<std::string> fetchServiceDocument (std::string_view url, const FetchLimits& limits);
} // namespace vyr

namespace vyr::update
{
class IUpdateFetcher
{
public:
    virtual ~IUpdateFetcher() = default;
    virtual std::optional<std::string> fetch (std::string_view url) = 0;
};

/** Up to 65536 bytes (a longer feed arrives cut), within 8 s. */
class JuceUpdateFetcher final : public IUpdateFetcher
{
public:
    static constexpr FetchLimits limits { 65536, false, 8000 };
    std::optional<std::string> fetch (std::string_view url) override { return fetchServiceDocument (url, limits); }
};
} // namespace vyr::update

namespace vyr::news
{
class INewsFetcher
{
public:
    virtual ~INewsFetcher() = default;
    virtual std::optional<std::string> fetch (std::string_view url) = 0;
};

/** Chunks while at most 524288 bytes have arrived, within 1500 ms. */
class JuceNewsFetcher final : public INewsFetcher
{
public:
    static constexpr FetchLimits limits { 524288, true, 1500 };
    std::optional<std::string> fetch (std::string_view url) override { return fetchServiceDocument (url, limits); }
};
} // namespace vyr::news

namespace vyr::store_list
{
class IProductListFetcher
{
public:
    virtual ~IProductListFetcher() = default;
    virtual std::optional<std::string> fetch (std::string_view url) = 0;
};

/** Chunks while at most 262144 bytes have arrived, within 1500 ms. */
class JuceProductListFetcher final : public IProductListFetcher
{
public:
    static constexpr FetchLimits limits { 262144, true, 1500 };
    std::optional<std::string> fetch (std::string_view url) override { return fetchServiceDocument (url, limits); }
};
} // namespace vyr::store_list
