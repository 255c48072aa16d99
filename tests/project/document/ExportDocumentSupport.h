/*
 * Prepares a processor with a short pattern to export and records what its document reports
 * meanwhile. The fixture adds a listener and a folder to the plain document fixture and writes its
 * hits into segment 1. Once an export has been started, finish() pumps messages until the listener
 * has recorded an outcome, and expectEngineGivenBack() then checks that no export state is left
 * behind.
 */
#pragma once

#include "project/document/DocumentTestSupport.h"
#include "project/document/ExportTestSupport.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulo::test
{
/** Everything the document tells its listeners about exports. */
struct ExportListener : project::ProjectDocument::Listener
{
    void exportStarted (const juce::String& title, const juce::String& subtitle) override { started.push_back (title + "|" + subtitle); }
    void exportFinished (const project::ExportOutcome& outcome) override { finished.push_back (outcome); }
    void saveFinished (const project::LoadResult& result) override { saves.push_back (result); }

    std::vector<juce::String> started;
    std::vector<project::ExportOutcome> finished;
    std::vector<project::LoadResult> saves;
};

/** A prepared processor and its document playing a one-bar segment at 90 BPM (3,840 ticks,
    69,440 engine samples) with hits at ticks 0 and 1,920. */
struct ExportDocumentFixture : DocumentFixture
{
    // Each pair is a pad index and a tick; an empty list adds no hits.
    explicit ExportDocumentFixture (std::vector<std::pair<int, int>> hits = { { 0, 0 }, { 0, 1920 } })
    {
        p().prepareToPlay (44100.0, 512);
        doc().addListener (&listener);
        auto& segment = p().getSequencerModel().getSegment (1);
        segment.setLengthBars (1);
        for (const auto& [padIndex, tick] : hits)
            addHit (padIndex, tick);
        // Four beats at 90 BPM last 2.667 s, which is 69,440 samples at 26,040 Hz; tick 1,920
        // falls halfway, at sample 34,720.
        p().setProjectBpm (90.0);
        setting (ids::exportRealtimeCapture, false);
    }

    // Runs before the base destructor resets the processor, so the document still exists when the
    // listener is removed.
    ~ExportDocumentFixture() override { doc().removeListener (&listener); }

    void addHit (int padIndex, int tick)
    {
        SequencerEvent hit;
        hit.eventPad = padIndex;
        hit.tick = tick;
        hit.eventId = p().getSequencerModel().nextEventId++;
        p().getSequencerModel().getSegment (1).addEvent (hit);
    }

    void setting (const juce::Identifier& key, const juce::var& value) { p().getSettingsStore().set (key, value); }

    /** Waits for the next outcome. */
    const project::ExportOutcome& finish()
    {
        // Counts from the outcomes present at the call: with one already recorded, it waits for
        // the second.
        const auto count = listener.finished.size() + 1;
        EXPECT_TRUE (pumpUntil ([this, count]
                                { return listener.finished.size() >= count; },
                                20000));
        // After a timeout a default outcome is appended, so back() has an element to refer to. The
        // returned reference lasts only until the vector next reallocates, so copy an outcome that
        // is needed after another export.
        if (listener.finished.size() < count)
            listener.finished.resize (count);
        return listener.finished.back();
    }

    /** Whatever the outcome, the engine is back as before the export. */
    void expectEngineGivenBack()
    {
        EXPECT_FALSE (doc().isExporting());
        EXPECT_FALSE (p().isRenderingSuspended());
        EXPECT_FALSE (p().isSuspended());
        EXPECT_FALSE (p().isRenderLockHeld());
        EXPECT_FALSE (p().isOfflineRenderActive());
        EXPECT_FALSE (p().isExportCancelRequested());
        EXPECT_FALSE (engine().isOfflineRendering());
        EXPECT_FALSE (engine().getInternalTransport().playing.load());
        EXPECT_EQ (engine().getInternalTransport().positionQuarterNotes.load(), 0.0);
    }

    ExportListener listener;
    ExportFolder folder;
};
} // namespace tulo::test
