#pragma once

#include "services/transport/ServiceTransport.h"
#include "services/update/UpdateNoticeState.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::update
{
/** A Semantic Versioning 2.0.0 version; build metadata is checked and dropped. */
struct Version
{
    std::int64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> preRelease;
    bool valid = false;
};

Version parseVersion (std::string_view text);

/** -1, 0 or 1 as `a` has lower, equal or higher precedence than `b`. */
int compareVersions (const Version& a, const Version& b);

struct PlatformRelease
{
    std::string version, url;
};

inline constexpr std::array<const char*, 11> platformKeys { "mac_x64", "mac_arm64", "mac_legacy_x64", "mac_legacy_arm64", "windows", "linux_deb", "linux_appimage", "linux_deb_arm64", "linux_appimage_arm64", "ios", "android" };

/** The slot of this build's platform in `platformKeys`. */
inline constexpr std::size_t ownPlatformSlot = 5; // "linux_deb"

inline constexpr const char* runningVersion = "3.0.0";
inline constexpr const char* productSku = "tulo";

struct PlatformsFeed
{
    std::string sku;
    std::array<std::optional<PlatformRelease>, 11> platforms;
    bool valid = false;
};

struct UpdateOffer
{
    bool available = false;
    std::string version, url;
};

/** base without its trailing slashes + "/feeds/" + sku + "/platforms.json"; empty for a bad sku. */
std::string makeFeedUrl (std::string_view base, std::string_view sku);

/** The strict reading of "platforms.json": any broken rule makes the whole feed invalid. */
PlatformsFeed parsePlatformsFeed (std::string_view body, std::string_view expectedSku);

/** A newer, final release for this platform with an https link, or nothing. */
UpdateOffer selectUpdate (std::string_view running, const PlatformsFeed& feed, std::string_view expectedSku);

UpdateOffer checkForUpdate (IUpdateFetcher& fetcher, std::string_view base, std::string_view sku, std::string_view running);

/** True while a check runs and after one has published, so that one check runs per process. */
extern std::atomic<bool> updateCheckClaimed;

/** Waits 2000 ms after start (a stop wakes it), then runs the process's one update check and
    publishes it. A worker stopped before its check ends publishes nothing and releases the
    claim. The claim and the slot are the process's own unless a test passes its own. */
class UpdateCheckWorker : public juce::Thread
{
public:
    UpdateCheckWorker (std::unique_ptr<IUpdateFetcher> fetcher,
                       std::string feedBase,
                       std::atomic<bool>& claim = updateCheckClaimed,
                       PublishedUpdateCheck& slot = publishedUpdateCheck());
    ~UpdateCheckWorker() override;

    void run() override;

private:
    friend void runUpdateCheck (UpdateCheckWorker&);

    std::unique_ptr<IUpdateFetcher> fetcher;
    const std::string feedBase;
    std::atomic<bool>& claim;
    PublishedUpdateCheck& slot;
};

void runUpdateCheck (UpdateCheckWorker& worker);

/** Holds the process's one update-check worker for as long as some processor is alive: each
    processor holds a share for its lifetime, the first editor starts the worker, and the last
    share to go stops and joins it. */
class UpdateCheckShare
{
public:
    UpdateCheckShare();
    ~UpdateCheckShare();

    /** Starts the worker with the JUCE fetcher unless one was started while a share lived; an
        empty base starts nothing. Message thread; never waits for the network. */
    void startOnce (const std::string& feedBase);

    /** Whether a worker exists (it may have finished). */
    static bool workerExists();

private:
    JUCE_DECLARE_NON_COPYABLE (UpdateCheckShare)
};
} // namespace vyr::update
