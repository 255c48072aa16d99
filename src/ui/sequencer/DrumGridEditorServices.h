#pragma once

#include "state/SegmentModel.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class IPadManager;
class IPadTrigger;
class InternalTransportSource;
class PadParameters;
class SampleCache;
class SequencerModel;

/** What the machine view wires into the drum grid: the models it edits, the engine parts it
    drives and the calls back up. The builder sets it once (a test may set it again); each
    member may be absent, and every read below then gives its neutral value. The pad manager
    is changed only through the editor's `setPadManager`, which moves its listener along.
    Message thread only. */
struct DrumGridEditorServices
{
    SequencerModel* sequencerModel = nullptr;
    EditHistory* editHistory = nullptr;
    InternalTransportSource* internalTransport = nullptr;
    IPadTrigger* padTrigger = nullptr;
    SampleCache* sampleCache = nullptr;
    IPadManager* padManager = nullptr;

    std::function<std::optional<int> (const juce::String&)> captureCheckpoint;
    std::function<void()> recompilePlayback;
    std::function<bool()> isRecording;
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    std::function<void (const juce::String&)> showStatus;
    std::function<int()> sp1200Mode;
    std::function<bool()> isTransportPlaying;
    std::function<double()> transportPosition;
    std::function<bool()> isExternalClock;
    std::function<double()> transportTempo;
    std::function<int()> playingSongStep;
    std::function<int (int)> segmentOfSongStep;
    std::function<void()> onMuteSoloChanged;
    std::function<double()> getProjectTempo;
    std::function<void (double)> setProjectTempo;

    //==============================================================================
    // Reads every part of the grid makes through these.
    /** The active segment, or null when there is no model or the segment was never made: a
        read must not add a segment node, only an edit may. */
    SegmentModel* activeSegment() const;
    int activeSegmentIndex() const;
    std::vector<SequencerEvent> segmentHits() const;
    std::optional<SequencerEvent> findHit (int eventId) const;
    PadParameters* padParameters (int pad) const;
    int ppq() const;
    int gridPpq() const;
    bool recording() const;
    bool externalClock() const;
    bool spMode() const;
    /** The tempo the grid shows: the external clock's while it drives the transport, else the
        project's, else the internal transport's, else 90. */
    double currentTempo() const;
    /** After a live change of hits: the playback is compiled again, unless a recording runs. */
    void notifyHitsChanged() const;
    void say (const juce::String& text) const;
};
} // namespace tulo
