#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vyr::update
{
/** What readers see of the update check: whether a newer version exists, its version and its
    link (UTF-8, empty until the check has finished). */
struct UpdateNoticeState
{
    bool updateAvailable = false;
    std::string version;
    std::string link;

    bool operator== (const UpdateNoticeState& other) const
    {
        return updateAvailable == other.updateAvailable && version == other.version && link == other.link;
    }
};

/** The update check's result, written once by the check's thread and then only read.

    The record is complete before its pointer is published and the state follows the pointer,
    both with release ordering; readers take the state, then the pointer, with acquire ordering.
    A reader shows the record only once it sees the final state, so no snapshot holds a version
    without its state. Any thread. */
class PublishedUpdateCheck
{
public:
    PublishedUpdateCheck() = default;
    ~PublishedUpdateCheck();

    /** Publishes the result; false (and nothing changes) when a result was published before. */
    bool publish (bool newerVersionFound, std::string version, std::string link);

    /** Takes the result back, as though no check had finished, so that a test's publication
        ends with its scope. The same writer as `publish`, with no check running; the record
        stays allocated until this object goes, since a reader may still be copying it. */
    void withdraw();

    UpdateNoticeState read() const;
    std::string link() const;

private:
    struct Record
    {
        const std::string version;
        const std::string link;
    };

    enum State : int
    {
        unfinished = 0,
        noNewerVersion = 1,
        newerVersion = 2
    };

    const Record* finishedRecord() const;

    std::atomic<const Record*> record { nullptr };
    std::atomic<int> state { unfinished };
    std::vector<std::unique_ptr<const Record>> withdrawn;

    PublishedUpdateCheck (const PublishedUpdateCheck&) = delete;
    PublishedUpdateCheck& operator= (const PublishedUpdateCheck&) = delete;
};

/** The process-wide result that the update check publishes and every editor reads. */
PublishedUpdateCheck& publishedUpdateCheck();

/** The update check's one publication per process; false when one was made before. */
bool publishNoticeState (bool newerVersionFound, std::string version, std::string link);

UpdateNoticeState currentNoticeState();

/** The offer's link, or an empty text before the check has finished. */
std::string publishedLink();
} // namespace vyr::update
