/*
 * Exercises authorDropOntoPads() with a real PadManager and two doubles: a loader that parks each
 * request with its callback, and a display that keeps the texts it is shown. A test drops
 * generated URLs from a start pad, then completes the parked requests in an order it chooses,
 * which pins down when the summary appears and what it says. Outcomes per pad come back through
 * the callback that the fixture passes in.
 */
#include "ui/face/DropOntoPads.h"

#include "engine/interfaces/ISampleLoader.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/lcd/ISampleLoadUI.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace tulo;

/** Holds every request until the test completes it, or refuses it during the call. */
struct FakeLoader : ISampleLoader
{
    struct Request
    {
        int pad;
        juce::URL url;
        std::function<void (LoadResult)> done;
    };

    LoadResult loadSampleToPad (int, const juce::File&) override { return LoadResult::failure ("unused"); }
    void clearPadSample (int) override {}
    void deletePadSample (int) override {}

    void assignSampleToPadAsync (int pad, const juce::URL& url, std::function<void (LoadResult)> done) override
    {
        if (refuseWith)
        {
            // The callback runs before the counter moves and nothing is added to requests, so a
            // refused load can't be completed later.
            done (LoadResult::failure (*refuseWith));
            ++refusedDuringCall;
            return;
        }
        requests.push_back ({ pad, url, std::move (done) });
    }

    // The index is the order of arrival, not the pad number; at() throws for a request that was
    // never made. The entry stays in the list, so pads() still reports it afterwards.
    void complete (size_t index, LoadResult result) { requests.at (index).done (std::move (result)); }

    std::vector<int> pads() const
    {
        std::vector<int> list;
        for (const auto& r : requests)
            list.push_back (r.pad);
        return list;
    }

    std::vector<Request> requests;
    std::optional<juce::String> refuseWith;
    int refusedDuringCall = 0;
};

struct FakeLoadUI : ISampleLoadUI
{
    void showLcdMessage (const juce::String& text) override { messages.add (text); }
    juce::StringArray messages;
};

struct DropFixture
{
    // Equal counts give equal URLs, which lets a test compare an assigned URL with a fresh list.
    // Only paths are made; no file is created.
    std::vector<juce::URL> files (int count)
    {
        std::vector<juce::URL> urls;
        for (int i = 0; i < count; ++i)
            urls.emplace_back (juce::File ("/drops/sound" + juce::String (i) + ".wav"));
        return urls;
    }

    void occupy (std::initializer_list<int> occupied)
    {
        for (auto pad : occupied)
            pads.getPadParametersByIndex (pad)->assignSampleId ("held" + juce::String (pad));
    }

    std::vector<std::pair<int, juce::URL>> drop (int startPad, int fileCount)
    {
        // Parked requests can run this callback long after drop() has returned, so it records into
        // a member and not into a local.
        return machine::authorDropOntoPads (startPad, files (fileCount), loader, pads, &ui,
                                            [this] (int pad, const LoadResult& r)
                                            { perPad.emplace_back (pad, r.ok); });
    }

    juce::ValueTree project { ids::projectState };
    // Has to stay below project, from which it is constructed: members are built in the order of
    // their declaration.
    PadManager pads { project };
    FakeLoader loader;
    FakeLoadUI ui;
    std::vector<std::pair<int, bool>> perPad;
};

TEST (DropOntoPads, FilesPastTheLastPadAreDropped)
{
    DropFixture f;
    // Pads run from 0 to 31. Three files from pad 30 would need 30, 31 and 32, so the third is
    // neither requested nor returned.
    const auto assigned = f.drop (30, 3);
    ASSERT_EQ (assigned.size(), 2u);
    EXPECT_EQ (assigned[0].first, 30);
    EXPECT_EQ (assigned[1].first, 31);
    EXPECT_EQ (assigned[1].second, f.files (3)[1]);
    EXPECT_EQ (f.loader.pads(), (std::vector<int> { 30, 31 }));

    f.loader.complete (0, LoadResult::success());
    EXPECT_TRUE (f.ui.messages.isEmpty()) << "the summary waits for the last load";
    f.loader.complete (1, LoadResult::success());
    // The total is the two loads started, not the three files dropped.
    EXPECT_EQ (f.ui.messages, juce::StringArray ("Loaded 2 samples"));
    EXPECT_EQ (f.perPad, (std::vector<std::pair<int, bool>> { { 30, true }, { 31, true } }));
}

TEST (DropOntoPads, FurtherFilesSkipOccupiedPadsAcrossBanks)
{
    DropFixture f;
    f.occupy ({ 5, 6, 7 });
    // The first file takes pad 5, the next finds 6 and 7 held and goes to 8, then 9 and 10 follow.
    // Going from 7 to 8 crosses into the second bank of eight.
    const auto assigned = f.drop (5, 4);
    std::vector<int> padsUsed;
    for (const auto& a : assigned)
        padsUsed.push_back (a.first);
    EXPECT_EQ (padsUsed, (std::vector<int> { 5, 8, 9, 10 })) << "the start pad takes the first file even when occupied";
    EXPECT_EQ (f.loader.pads(), padsUsed);
}

TEST (DropOntoPads, OneLoadedFileNamesItsPad)
{
    // The letter is pad / 8 and the number pad % 8 + 1: pad 10 gives 1 and 2, hence B3.
    for (const auto& [pad, label] : { std::pair { 0, "A1" }, std::pair { 31, "D8" }, std::pair { 10, "B3" } })
    {
        DropFixture f;
        f.drop (pad, 1);
        f.loader.complete (0, LoadResult::success());
        EXPECT_EQ (f.ui.messages, juce::StringArray (juce::String ("Loaded to pad ") + label));
    }
}

TEST (DropOntoPads, MixedOutcomesCountInEitherOrder)
{
    for (const bool failureFirst : { true, false })
    {
        DropFixture f;
        f.drop (2, 2);
        f.loader.complete (failureFirst ? 0 : 1, LoadResult::failure ("decode error"));
        f.loader.complete (failureFirst ? 1 : 0, LoadResult::success());
        EXPECT_EQ (f.ui.messages, juce::StringArray ("Loaded 1/2")) << failureFirst;
    }
}

TEST (DropOntoPads, AWordALoadSaysOfItsFileFollowsTheOutcome)
{
    const auto cut = LoadResult::successReplacing (0, "kick.wav is shorter than its header says");
    struct Case
    {
        int files;
        std::vector<LoadResult> results;
        juce::String expected;
    };
    for (const auto& c : { Case { 1, { cut }, "Loaded to pad A1. kick.wav is shorter than its header says" },
                           Case { 2, { cut, LoadResult::success() }, "Loaded 2 samples. kick.wav is shorter than its header says" },
                           Case { 2, { LoadResult::failure ("bad file"), cut }, "Loaded 1/2. kick.wav is shorter than its header says" } })
    {
        DropFixture f;
        f.drop (0, c.files);
        // A success with a notice still counts as loaded. The notice follows the summary, and the
        // text of a failure is left out once another load has succeeded.
        for (size_t i = 0; i < c.results.size(); ++i)
            f.loader.complete (i, c.results[i]);
        EXPECT_EQ (f.ui.messages, juce::StringArray (c.expected));
    }
}

TEST (DropOntoPads, AllFailedShowsTheLastFailure)
{
    struct Case
    {
        juce::String first, last, expected;
    };
    for (const auto& c : { Case { "pad busy", "MEMORY FULL!", "Load failed: MEMORY FULL!" }, Case { "pad busy", "", "Load failed" },
                           Case { "", "bad file", "Load failed: bad file" } })
    {
        DropFixture f;
        f.drop (0, 2);
        // The second request finishes first, so "last" means last to finish, not the highest pad.
        // An empty last reason drops the colon and isn't replaced by the earlier "pad busy".
        f.loader.complete (1, LoadResult::failure (c.first));
        f.loader.complete (0, LoadResult::failure (c.last));
        EXPECT_EQ (f.ui.messages, juce::StringArray (c.expected)) << c.last;
        EXPECT_EQ (f.perPad, (std::vector<std::pair<int, bool>> { { 1, false }, { 0, false } }));
    }
}

TEST (DropOntoPads, RefusalsDuringTheCallAreCountedAtOnce)
{
    DropFixture f;
    f.loader.refuseWith = "pad busy";
    // Each refusal comes back while later files are still waiting to be requested. One message for
    // three files means that the first refusal wasn't taken for the end of the drop.
    f.drop (4, 3);
    EXPECT_EQ (f.loader.refusedDuringCall, 3);
    EXPECT_EQ (f.ui.messages, juce::StringArray ("Load failed: pad busy")) << "shown before the call returns";
    EXPECT_EQ (f.perPad.size(), 3u);
}

TEST (DropOntoPads, WithoutADisplayTheCallbacksStillRun)
{
    DropFixture f;
    machine::authorDropOntoPads (0, f.files (2), f.loader, f.pads, nullptr, [&f] (int pad, const LoadResult& r)
                                 { f.perPad.emplace_back (pad, r.ok); });
    f.loader.complete (0, LoadResult::success());
    f.loader.complete (1, LoadResult::success());
    EXPECT_EQ (f.perPad.size(), 2u);
    EXPECT_TRUE (f.ui.messages.isEmpty());
}

TEST (DropOntoPads, NoPadOrNoFilesDoesNothing)
{
    // -1 and 32 lie just outside the pads; the third pair has a valid pad but no files.
    for (const auto& [pad, count] : { std::pair { -1, 2 }, std::pair { 32, 2 }, std::pair { 0, 0 } })
    {
        DropFixture f;
        f.loader.refuseWith = "refused"; // would report at once if anything were started
        EXPECT_TRUE (f.drop (pad, count).empty());
        EXPECT_EQ (f.loader.refusedDuringCall, 0);
        EXPECT_TRUE (f.ui.messages.isEmpty());
        EXPECT_TRUE (f.perPad.empty());
    }
}
} // namespace
