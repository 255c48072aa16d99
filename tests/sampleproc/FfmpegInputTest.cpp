#include "engine/core/EngineTestSupport.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/MediaFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double secondsLimit = 600.0;

/** Every open or read of one file, as the kernel reports it for the folder it lies in, so
    that "never opened" is watched rather than inferred from a result. */
class OpenWatch
{
public:
    explicit OpenWatch (const juce::File& file) : name (file.getFileName())
    {
        handle = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        watching = handle >= 0 && ::inotify_add_watch (handle, file.getParentDirectory().getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS) >= 0;
    }

    ~OpenWatch()
    {
        if (handle >= 0)
            ::close (handle);
    }

    OpenWatch (const OpenWatch&) = delete;
    OpenWatch& operator= (const OpenWatch&) = delete;

    bool isWatching() const { return watching; }

    /** Whether the file was opened or read since the last call. */
    bool touched()
    {
        auto seen = false;
        alignas (inotify_event) char events[4096];
        for (;;)
        {
            const auto got = ::read (handle, events, sizeof (events));
            if (got <= 0)
                return seen;
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);
                seen = seen || (event->len > 0 && name == event->name);
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
    }

private:
    juce::String name;
    int handle = -1;
    bool watching = false;
};

/** A folder of its own under the working folder, deleted with the object: a list read from
    memory names its files relative to the working folder. */
struct WorkingSubfolder
{
    WorkingSubfolder()
        : folder (juce::File::getCurrentWorkingDirectory().getChildFile ("tulo-lists-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    ~WorkingSubfolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** The ways a list can name a file: beside the list, from the working folder, and by its
    full path. */
juce::StringArray namesOf (const juce::File& neighbour)
{
    return { neighbour.getFileName(), neighbour.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()), neighbour.getFullPathName() };
}

/** A list or playlist FFmpeg has a demuxer for, which opens the files it names. */
struct ListKind
{
    const char* extension;
    juce::String (*text) (const juce::String& name);
};

juce::String concatList (const juce::String& name)
{
    return "ffconcat version 1.0\nfile '" + name + "'\n";
}

juce::String hlsPlaylist (const juce::String& name)
{
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n" + name + "\n#EXT-X-ENDLIST\n";
}

juce::String dashManifest (const juce::String& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\""
           " profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n <Period><AdaptationSet mimeType=\"audio/mp4\" contentType=\"audio\">\n"
           "  <Representation id=\"a\" bandwidth=\"128000\" audioSamplingRate=\"44100\"><BaseURL>"
           + name + "</BaseURL></Representation>\n </AdaptationSet></Period>\n</MPD>\n";
}

const ListKind listKinds[] = {
    { "ffconcat", concatList },
    { "m3u8", hlsPlaylist },
    { "mpd", dashManifest },
};
} // namespace

// A list or playlist from outside names files beside it, under the working folder or
// anywhere; FFmpeg's demuxers for them would open those files, which the user never chose.
// Named as themselves or as a WAV, on every route a user reaches, they are refused, and the
// file they name is never opened: the kernel's record of the folder says so.
TEST (FfmpegInput, ListsAndPlaylistsAreRefusedAndWhatTheyNameIsNeverOpened)
{
    EngineFixture f;
    WorkingSubfolder media;
    if (! media.folder.isDirectory())
        GTEST_SKIP() << "the working folder takes no new folder";
    LoopbackHttpServer server;
    const auto neighbour = media.folder.getChildFile ("neighbour.mp4");
    ASSERT_TRUE (writeEncodedSine (neighbour, "aac", "mp4", 44100, 44100));

    OpenWatch watch (neighbour);
    ASSERT_TRUE (watch.isWatching()) << "inotify is not available";
    ASSERT_TRUE (ffmpegDecode::decodeFile (neighbour, secondsLimit).ok);
    ASSERT_TRUE (watch.touched()) << "the watch sees a decode open the file";

    // One name a list, since a demuxer that fails to open its first file tries no other.
    const auto names = namesOf (neighbour);
    for (const auto& kind : listKinds)
    {
        for (int form = 0; form < names.size(); ++form)
        {
            for (const auto* extension : { kind.extension, "wav" })
            {
                const auto list = media.folder.getChildFile ("list-" + juce::String (form) + "-" + kind.extension + "." + extension);
                SCOPED_TRACE (list.getFileName() + " naming " + names[form]);
                ASSERT_TRUE (list.replaceWithText (kind.text (names[form])));
                juce::MemoryBlock bytes;
                ASSERT_TRUE (list.loadFileAsData (bytes));

                const auto refusedAsync = [&] (auto&& start)
                {
                    std::optional<LoadResult> reported;
                    start ([&] (LoadResult result)
                           { reported = result; });
                    EXPECT_TRUE (pumpUntil ([&]
                                            { return reported.has_value(); },
                                            30000));
                    return reported.has_value() && ! reported->ok;
                };

                struct Route
                {
                    const char* name;
                    std::function<bool()> refused;
                };
                const Route routes[] = {
                    { "FFmpeg from the file", [&]
                      { return ! ffmpegDecode::decodeFile (list, secondsLimit).ok; } },
                    { "FFmpeg from memory", [&]
                      {
                          auto copy = bytes;
                          return ! ffmpegDecode::decodeMemory (copy, secondsLimit).ok;
                      } },
                    { "a pad load", [&]
                      {
                          const auto loaded = f.engine.loadSampleToPad (0, list);
                          return ! loaded.ok && loaded.message.contains (list.getFileName());
                      } },
                    { "a pad load in the background", [&]
                      { return refusedAsync ([&] (auto done)
                                             { f.engine.assignSampleToPadAsync (1, list, done); }); } },
                    { "a download", [&]
                      {
                          const auto path = "/" + list.getFileName();
                          server.serve (path, { 200, bytes, 0 });
                          return refusedAsync ([&] (auto done)
                                               { f.engine.assignSampleToPadAsync (2, juce::URL (server.urlFor (path)), done); });
                      } },
                };

                for (const auto& route : routes)
                {
                    EXPECT_TRUE (route.refused()) << route.name;
                    EXPECT_FALSE (watch.touched()) << route.name << " opened the file the list names";
                }
            }
        }
    }
}

// The demuxers the import keeps are those of every kind of file a user imports, and of the
// sound files that come named as one of them.
TEST (FfmpegInput, EveryKindOfFileAUserImportsStillOpens)
{
    struct Case
    {
        const char* fileName;
        const char* encoder;
        const char* container;
    };
    const Case cases[] = {
        { "tone.wav", "pcm_s16le", "wav" },
        { "tone.w64", "pcm_s16le", "w64" },
        { "tone.aiff", "pcm_s16be", "aiff" },
        { "tone.caf", "pcm_s16le", "caf" },
        { "tone.flac", "flac", "flac" },
        { "tone.ogg", "libvorbis", "ogg" },
        { "tone.mp3", "libmp3lame", "mp3" },
        { "tone.m4a", "aac", "ipod" },
        { "tone.mov", "aac", "mov" },
        { "pcm.mov", "pcm_s16le", "mov" }, // QuickTime sound a frame a sample, indexed by chunk
        { "tone.mkv", "flac", "matroska" },
        { "tone.webm", "libopus", "webm" },
        { "tone.avi", "pcm_s16le", "avi" },
        { "tone.wmv", "wmav2", "asf" },
        { "adts.m4a", "aac", "adts" }, // an AAC stream named as the file it came out of
    };

    MediaFolder media;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto rate = juce::String (c.encoder) == "libopus" ? 48000 : 44100;
        const auto file = media.file (c.fileName);
        ASSERT_TRUE (writeEncodedSine (file, c.encoder, c.container, rate / 2, rate));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto fromFile = ffmpegDecode::decodeFile (file, secondsLimit);
        const auto fromMemory = ffmpegDecode::decodeMemory (bytes, secondsLimit);
        for (const auto* result : { &fromFile, &fromMemory })
        {
            ASSERT_TRUE (result->ok) << result->error;
            EXPECT_EQ (result->sampleRate, rate);
            EXPECT_NEAR (result->buffer->getNumSamples(), rate / 2, rate / 20);
            EXPECT_NEAR (dominantFrequency (result->buffer->getReadPointer (0), result->buffer->getNumSamples(), rate), 440.0, 5.0);
        }
    }
}
