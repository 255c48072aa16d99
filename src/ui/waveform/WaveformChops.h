#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tulo
{
class PadParameters;
class WaveformAnalysisHost;
class WaveformDisplayComponent;
class WaveformSampleEdits;
class WaveformSelection;

/** The waveform editor's chops made for the user: Auto-Chop at the transients (found off the
    message thread), Grid-Chop on the pad's tempo grid (waiting for a tempo analysis when the
    pad has none), and the grid lines the canvas draws. Each chop replaces the pad's regions
    in one step through the selection. A result meant for an older pad or sample is dropped.
    Message thread. */
class WaveformChops
{
public:
    /** What the chops work on and show in; each outlives them. */
    struct Parts
    {
        WaveformSelection& selection;
        WaveformSampleEdits& edits;
        WaveformDisplayComponent& display;
    };

    WaveformChops (WaveformAnalysisHost& host, Parts parts);
    /** Waits for a running analysis job; its result is dropped. */
    ~WaveformChops();

    void requestAutoChopAsync();
    void requestGridChop();
    /** Chops the pad on its tempo grid at once; "Grid-Chop failed" when no chop fits. */
    void gridChop (int pad, int division);
    /** The first grid line: the pad's start point when it has no regions, else the first
        transient (found here once per sample). */
    juce::int64 gridOrigin (const PadParameters& params);
    void updateGridLines();
    const std::vector<juce::int64>& getGridLines() const noexcept { return gridLines; }
    /** 0..8 into the grid divisions; 5 is "1/4". */
    int getGridDivision() const noexcept { return gridDivision; }
    /** 1..9 picks division id - 1; other ids change nothing. */
    void setGridDivision (int id);
    /** The grid menu at the area (screen coordinates), only while the pad can be edited. */
    void showGridMenu (juce::Rectangle<int> screenArea, juce::LookAndFeel& look);
    bool isGridChopPending() const noexcept { return gridChopPending; }
    /** The analysis controller broadcast: a waiting Grid-Chop chops, fails or waits on. */
    void onAnalysisChanged();
    void cancelPendingGridChop();

    /** The shown pad is about to change: results on their way are stale, and a lasting
        "Analyzing..." of a running Auto-Chop goes. */
    void padChanging();
    /** The editor closed: results on their way are stale. */
    void editorClosed();

private:
    using Segments = std::vector<std::pair<std::int64_t, std::int64_t>>;

    void autoChopDelivered (int requestGeneration, Segments segments);
    void chopsFromSegments (int pad, const Segments& segments);
    /** The origin when it is known without an onset pass. */
    std::optional<juce::int64> knownGridOrigin (const PadParameters& params) const;
    void findGridOriginAsync (const PadParameters& params);
    void originFound (int requestGeneration, const juce::String& id, juce::int64 found, juce::int64 length);

    WaveformAnalysisHost& host;
    Parts parts;

    int gridDivision = 5;
    bool gridChopPending = false;
    int gridChopPad = -1;
    juce::String gridChopSampleId;
    int gridChopDivision = 5;
    // The last onset-based origin, and the sample whose origin is being found.
    juce::String originSampleId;
    juce::int64 originLength = 0;
    juce::int64 originSample = 0;
    juce::String originPendingId;
    std::vector<juce::int64> gridLines;
    bool autoChopRunning = false;
    int autoChopPad = -1;
    juce::String autoChopSampleId;
    // Bumped by every Auto-Chop request and every change of the shown pad.
    std::atomic<int> generation { 0 };
    juce::ThreadPool analysisPool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformChops)
    JUCE_DECLARE_NON_COPYABLE (WaveformChops)
};
} // namespace tulo
