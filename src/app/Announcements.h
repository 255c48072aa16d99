#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <set>

namespace tulo
{
/** Screen-reader announcements pass through here: JUCE 7's Linux accessibility layer drops
    them, so tests put a recorder in the sink's place. Message thread. */
class Announcements
{
public:
    using Sink = std::function<void (const juce::String& text)>;

    /** Posts the text unless it is empty. */
    static void post (const juce::String& text);

    /** Replaces where announcements go (the framework's accessibility layer by default);
        an empty sink restores the default. */
    static void setSink (Sink sink);
};

/** The update versions already announced, so that each is announced once per process whichever
    editor shows it first. Any thread. */
class AnnouncedVersions
{
public:
    /** True the first time a version is offered here, false after. */
    bool markAnnounced (const juce::String& version);
    /** Lets a version be announced again (a test starting from a fresh process's record). */
    void forget (const juce::String& version);

    /** The process-wide record. */
    static AnnouncedVersions& process();

private:
    std::mutex lock;
    std::set<juce::String> versions;
};
} // namespace tulo
