/*
 * Cuts the selected pad's sample into up to eight chops, at detected transients or on a tempo
 * grid, and keeps the grid lines of the display up to date. Onset passes for Auto-Chop and the
 * grid lines run on a thread pool over a copy of the samples and come back through the message
 * thread. Each carries the generation it started with, and a result whose generation has passed is
 * dropped. Grid-Chop may first have to wait for a tempo: requestGridChop() records the request and
 * onAnalysisChanged() completes or cancels it. The grid origin found last is remembered with its
 * sample id and length and shared by the lines and the chops.
 */
#include "ui/waveform/WaveformChops.h"

#include "engine/cache/SampleCache.h"
#include "sampleproc/analysis/OnsetDetection.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/CanvasShading.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformAnalysisHost.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformEditGeometry.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformSampleEdits.h"
#include "ui/waveform/WaveformSelection.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    /** The same tuning for every onset pass of the editor. */
    OnsetOptions chopOnsetOptions()
    {
        return { 10, 256, 65.0f, 100.0f, 1.5f, 0.05f, 0.08f, 0.3f, 1.1f, 40.0f, 10.0f, 0.03f, 3.5f, 120.0f, 2.2f, 0.12f };
    }

    /** The pad's sample id as its tree holds it; the live snapshot keeps only a bounded copy. */
    juce::String sampleIdInTree (const PadParameters& params)
    {
        return params.getTree().getProperty (ids::sampleId).toString();
    }

    // Detects the onsets of one buffer on the pool and hands them to the deliver function on the
    // message thread. It shares ownership of the samples, so they stay alive as long as the job
    // needs them.
    class AutoChopJob : public juce::ThreadPoolJob
    {
    public:
        using Deliver = std::function<void (WaveformChops&, int, std::vector<onsetDetection::Range>)>;

        AutoChopJob (juce::WeakReference<WaveformChops> target, std::shared_ptr<const juce::AudioBuffer<float>> samples, double sampleRate, int jobGeneration, Deliver deliverTo)
            : juce::ThreadPoolJob ("Auto-Chop"), chops (std::move (target)), copy (std::move (samples)), rate (sampleRate), generation (jobGeneration), deliver (std::move (deliverTo))
        {
        }

        JobStatus runJob() override
        {
            auto segments = onsetDetection::detect (*copy, rate, chopOnsetOptions());
            // The samples can be large, so this reference is dropped before the result is queued
            // instead of when the job is deleted.
            copy.reset();
            juce::MessageManager::callAsync ([safe = chops, g = generation, found = std::move (segments), d = deliver]() mutable
                                             {
                                                 // The target may be destroyed between the end of the
                                                 // job and this call, so the weak reference is tested
                                                 // here, on the message thread.
                                                 if (auto* target = safe.get())
                                                     d (*target, g, std::move (found)); });
            return jobHasFinished;
        }

    private:
        juce::WeakReference<WaveformChops> chops;
        std::shared_ptr<const juce::AudioBuffer<float>> copy;
        double rate;
        int generation;
        Deliver deliver;
    };

    /** The first transient's start, moved up to where it reaches 5 % of its 50 ms peak; 0
        without one. Any thread. */
    juce::int64 firstTransientOf (const juce::AudioBuffer<float>& samples, double rate)
    {
        const auto segments = onsetDetection::detect (samples, rate, chopOnsetOptions());
        if (segments.empty())
            return 0;
        const auto start = static_cast<int> (segments.front().first);
        // 50 ms at 44100 Hz are 2205 samples. The minimum of 1 keeps the window from being empty
        // at very low rates.
        const auto window = std::max (static_cast<int> (std::llround (rate * 50.0 / 1000.0)), 1);
        const auto stop = std::min (start + window, samples.getNumSamples());
        auto peak = 0.0f;
        for (int c = 0; c < samples.getNumChannels(); ++c)
            for (int i = start; i < stop; ++i)
                peak = std::max (peak, std::abs (samples.getSample (c, i)));
        // Frames form the outer loop and channels the inner one, so the earliest frame that is
        // loud enough in any channel wins. With a peak of 0.8 the first sample at 0.04 or more is
        // taken. A silent window falls through to the segment's own start.
        if (peak > 0.0f)
            for (int i = start; i < stop; ++i)
                for (int c = 0; c < samples.getNumChannels(); ++c)
                    if (std::abs (samples.getSample (c, i)) >= 0.05f * peak)
                        return std::min<juce::int64> (i, samples.getNumSamples() - 1);
        return std::min<juce::int64> (start, samples.getNumSamples() - 1);
    }
} // namespace

WaveformChops::WaveformChops (WaveformAnalysisHost& owner, Parts shownIn) : host (owner), parts (shownIn) {}

WaveformChops::~WaveformChops()
{
    // Asks running jobs to stop and waits up to ten seconds for them. Results already queued for
    // the message thread then find an empty weak reference.
    analysisPool.removeAllJobs (true, 10000);
}

void WaveformChops::padChanging()
{
    ++generation;
    // An Auto-Chop still running is stale now: its result will be dropped, so its lasting
    // notice goes with it.
    if (std::exchange (autoChopRunning, false))
        host.clearLastingNotice();
    originPendingId = {}; // a grid origin still being found belongs to the old generation
}

void WaveformChops::editorClosed()
{
    // Results still on their way become stale through the new generation; the host is not called
    // from here.
    autoChopRunning = false;
    ++generation;
}

//==============================================================================
void WaveformChops::requestAutoChopAsync()
{
    const auto found = parts.edits.findPadBuffer();
    if (! found)
        return;
    // A deep copy made on the calling thread, so the job does not depend on the pad's buffer
    // staying as it is.
    auto copy = std::make_shared<const juce::AudioBuffer<float>> (*found->buffer);
    // Raising the generation also retires an Auto-Chop started earlier, so the latest request is
    // the one that lands.
    const auto g = ++generation;
    autoChopRunning = true;
    autoChopPad = found->pad;
    autoChopSampleId = host.effectiveSampleIdOf (found->pad);
    host.showLastingNotice ("Analyzing...");
    // The final argument lets the pool delete the job when it has finished.
    analysisPool.addJob (new AutoChopJob (juce::WeakReference<WaveformChops> (this), std::move (copy), host.shownRate(), g,
                                          [] (WaveformChops& chops, int requested, Segments segments)
                                          { chops.autoChopDelivered (requested, std::move (segments)); }),
                         true);
}

void WaveformChops::autoChopDelivered (int requestGeneration, Segments segments)
{
    // The running flag and the notice may belong to a newer request by now, so a stale result
    // leaves both alone.
    if (generation.load() != requestGeneration)
        return;
    autoChopRunning = false;
    host.clearNotice();
    auto* pads = host.pads();
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    // The pad manager reports a new selection before the editor refreshes for it: a result
    // for another pad or sample must not land on the one selected now.
    if (pad != autoChopPad || host.effectiveSampleIdOf (pad) != autoChopSampleId)
    {
        host.repaintEditor();
        return;
    }
    if (validPad (pad) && ! host.isMultiBank (pad))
        chopsFromSegments (pad, segments);
    else
        host.repaintEditor();
}

void WaveformChops::chopsFromSegments (int pad, const Segments& segments)
{
    const auto length = host.shownLength();
    if (pad < 0 || length <= 1 || host.pads() == nullptr || host.isMultiBank (pad))
        return;
    if (segments.empty())
    {
        host.showNotice ("No transients found");
        return;
    }
    // The first eight segments are kept in order and the rest is ignored.
    const auto kept = std::min<size_t> (segments.size(), 8);
    std::vector<waveformEdit::SampleRange> ranges;
    for (size_t i = 0; i < kept; ++i)
    {
        const auto start = std::clamp<juce::int64> (segments[i].first, 0, length - 2);
        // Each chop runs up to the start of the next, closing gaps between segments; the last
        // keeps its own end. Segments 0 to 300 and 400 to 700 become 0 to 400 and 400 to 700.
        auto end = static_cast<juce::int64> (i + 1 < kept ? segments[i + 1].first : segments[i].second);
        // The end is first capped at the last sample and then raised to at least start + 1. As
        // start is at most length - 2, both limits can hold together.
        end = std::max (std::min (end, length - 1), start + 1);
        ranges.push_back (parts.selection.snapRegionRange ({ start, end }, 0));
    }
    parts.selection.applyChops (pad, ranges, "Auto-Chop");
}

//==============================================================================
std::optional<juce::int64> WaveformChops::knownGridOrigin (const PadParameters& params) const
{
    // A play start above zero on a pad without regions wins over the detected transient, as the
    // user's own choice of downbeat. Otherwise the remembered origin answers, if sample id and
    // length both match; the length catches a sample that was changed under the same id. An empty
    // result means an onset pass is needed.
    const auto origin = fractionToSample (capturePadPoints (params).startPoint, host.shownLength());
    if (origin > 0 && params.getNumRegions() == 0)
        return origin;
    if (sampleIdInTree (params) == originSampleId && originLength == host.shownLength())
        return originSample;
    return std::nullopt;
}

juce::int64 WaveformChops::gridOrigin (const PadParameters& params)
{
    // Unlike the path for the grid lines, this runs a missing onset pass right here, because the
    // caller needs the origin at once.
    if (const auto known = knownGridOrigin (params))
        return *known;
    const auto id = sampleIdInTree (params);
    const auto length = host.shownLength();
    const auto rate = host.shownRate();
    const auto* cached = host.cache() != nullptr ? host.cache()->find (id) : nullptr;
    // Without samples that match what is shown the grid starts at 0. That fallback is not
    // remembered, so a later call tries again.
    if (cached == nullptr || cached->getNumSamples() != length || ! (rate > 0.0))
        return 0;
    originSampleId = id;
    originLength = length;
    originSample = std::min (firstTransientOf (*cached, rate), length - 1);
    return originSample;
}

void WaveformChops::findGridOriginAsync (const PadParameters& params)
{
    // The onset pass over a long sample would stall the interface: it runs on the pool and
    // the lines follow when it is done, unless the editor has moved on since.
    const auto id = sampleIdInTree (params);
    const auto rate = host.shownRate();
    const auto* cached = host.cache() != nullptr ? host.cache()->find (id) : nullptr;
    // The last test keeps repeated updates of the lines from queueing the same pass again while
    // one is under way.
    if (cached == nullptr || cached->getNumSamples() != host.shownLength() || ! (rate > 0.0) || originPendingId == id)
        return;
    originPendingId = id;
    auto copy = std::make_shared<const juce::AudioBuffer<float>> (*cached);
    // The generation is read and not raised, so looking for an origin does not make a running
    // Auto-Chop stale.
    const auto g = generation.load();
    analysisPool.addJob (
        [safe = juce::WeakReference<WaveformChops> (this), copy, rate, g, id]
        {
            const auto found = firstTransientOf (*copy, rate);
            const auto length = static_cast<juce::int64> (copy->getNumSamples());
            juce::MessageManager::callAsync (
                [safe, g, id, found, length]
                {
                    if (auto* chops = safe.get())
                        chops->originFound (g, id, found, length);
                });
        });
}

void WaveformChops::originFound (int requestGeneration, const juce::String& id, juce::int64 found, juce::int64 length)
{
    // A pad change may have cleared the pending id, or a pass for another sample may have replaced
    // it; that newer entry must stay.
    if (originPendingId != id)
        return;
    // Cleared before the checks below, so that a dropped result does not block a later pass for
    // the same sample.
    originPendingId = {};
    if (generation.load() != requestGeneration || length != host.shownLength())
        return;
    originSampleId = id;
    originLength = length;
    originSample = std::min (found, length - 1);
    // knownGridOrigin() can now answer from the values just stored.
    updateGridLines();
}

void WaveformChops::updateGridLines()
{
    gridLines.clear();
    auto* pads = host.pads();
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    const auto length = host.shownLength();
    if (validPad (pad) && length > 0 && ! host.isMultiBank (pad))
    {
        const auto& params = *pads->getPadParametersByIndex (pad);
        const auto bpm = params.getPadBpm();
        const auto known = bpm > 0.0 ? knownGridOrigin (params) : std::nullopt;
        // No lines are shown for now; originFound() calls this method again once the origin is
        // there.
        if (bpm > 0.0 && ! known)
            findGridOriginAsync (params);
        if (known)
        {
            const auto origin = *known;
            const auto step = gridStepSamples (origin, length, host.shownRate(), params.getPadBpm(), gridDivisionBeats (gridDivision));
            if (step > 0.0)
            {
                // The grid extends to both sides of the origin, so counting starts at the first
                // line not before sample 0. With origin 1000 and step 400 the floor gives -3,
                // which lies at -200; the loop moves on to -2, and the lines fall on 200, 600,
                // 1000 and so on.
                auto m = static_cast<juce::int64> (std::floor (-static_cast<double> (origin) / step));
                while (origin + std::llround (static_cast<double> (m) * step) < 0)
                    ++m;
                // The limit of 1024 lines bounds the work when a very short step meets a long
                // sample.
                for (; gridLines.size() < 1024; ++m)
                {
                    // Each line is computed from the origin and not from the line before, so
                    // rounding does not add up: with a step of 100.4 the fifth line lies 502
                    // samples on, not 500.
                    const auto line = origin + static_cast<juce::int64> (std::llround (static_cast<double> (m) * step));
                    if (line >= length)
                        break;
                    gridLines.push_back (line);
                }
            }
        }
    }
    // Set even when the list is empty, so that lines of an earlier pad or tempo disappear.
    parts.display.setMarkers (gridLines);
    parts.display.repaint();
}

void WaveformChops::setGridDivision (int id)
{
    // JUCE reports 0 for a menu closed without a choice, which ends here. Ids 1 to 9 stand for
    // divisions 0 to 8.
    if (id < 1 || id > 9)
        return;
    gridDivision = id - 1;
    updateGridLines();
    host.repaintEditor();
}

void WaveformChops::showGridMenu (juce::Rectangle<int> screenArea, juce::LookAndFeel& look)
{
    if (! parts.selection.canEdit())
        return;
    WaveformEditorMenus::gridMenu (gridDivision, look)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                        [safe = juce::WeakReference<WaveformChops> (this)] (int id)
                        {
                            // The menu is asynchronous and may outlive this object, hence the weak
                            // reference.
                            if (auto* chops = safe.get())
                                chops->setGridDivision (id);
                        });
}

//==============================================================================
void WaveformChops::requestGridChop()
{
    if (! parts.selection.canEdit())
        return;
    auto* pads = host.pads();
    const auto pad = pads->getSelectedPad();
    auto& params = *pads->getPadParametersByIndex (pad);
    if (params.getPadBpm() > 0.0)
    {
        // A tempo is known, so an older request still waiting for one is dropped before it could
        // chop a second time.
        cancelPendingGridChop();
        gridChop (pad, gridDivision);
        return;
    }
    auto* analysis = host.analysis();
    if (analysis == nullptr)
    {
        host.showNotice ("No BPM detected");
        return;
    }
    // Pad, sample and division are recorded as they are now. A grid division picked while the
    // analysis runs changes the lines but not this chop.
    gridChopPending = true;
    gridChopPad = pad;
    gridChopSampleId = sampleIdInTree (params);
    gridChopDivision = gridDivision;
    analysis->clearResult (pad);
    analysis->requestAnalysis (pad);
    host.showLastingNotice ("Analyzing...");
    if (analysis->isAnalysisPending (pad) || ! gridChopPending)
        return;
    if (params.getPadBpm() > 0.0)
    {
        onAnalysisChanged();
        return;
    }
    cancelPendingGridChop();
    host.showNotice ("No BPM detected");
}

void WaveformChops::onAnalysisChanged()
{
    auto* pads = host.pads();
    auto* analysis = host.analysis();
    if (! gridChopPending || pads == nullptr || analysis == nullptr)
        return;
    // The request is kept while another pad is selected and is looked at again on a later change.
    if (gridChopPad != pads->getSelectedPad())
        return;
    const auto* params = pads->getPadParametersByIndex (gridChopPad);
    if (params == nullptr || sampleIdInTree (*params) != gridChopSampleId)
    {
        cancelPendingGridChop();
        return;
    }
    if (params->getPadBpm() > 0.0)
    {
        // Copied first, because cancelPendingGridChop() resets the pad to -1. Cancelling before
        // the chop also takes the "Analyzing..." notice down.
        const auto division = gridChopDivision;
        const auto pad = gridChopPad;
        cancelPendingGridChop();
        gridChop (pad, division);
        return;
    }
    if (analysis->isAnalysisPending (gridChopPad))
        return;
    cancelPendingGridChop();
    host.showNotice ("No BPM detected");
}

void WaveformChops::cancelPendingGridChop()
{
    // With no request pending the host is left alone, since a lasting notice may then belong to an
    // Auto-Chop.
    if (! std::exchange (gridChopPending, false))
        return;
    gridChopPad = -1;
    gridChopSampleId = {};
    host.clearLastingNotice();
}

void WaveformChops::gridChop (int pad, int division)
{
    auto* pads = host.pads();
    const auto length = host.shownLength();
    if (pad < 0 || length <= 1 || pads == nullptr)
        return;
    const auto* params = pads->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    const auto origin = gridOrigin (*params);
    const auto step = gridStepSamples (origin, length, host.shownRate(), params->getPadBpm(), gridDivisionBeats (division));
    std::vector<waveformEdit::SampleRange> chops;
    if (step > 0.0)
    {
        // Chops run forward from the origin, so sound before it is left out. With origin 1000,
        // step 400 and length 2000 they are 1000 to 1400, 1400 to 1800 and 1800 to 1999.
        for (juce::int64 i = 0;; ++i)
        {
            const auto t = origin + static_cast<juce::int64> (std::llround (static_cast<double> (i) * step));
            if (t >= length - 1)
                break;
            const auto u = origin + static_cast<juce::int64> (std::llround (static_cast<double> (i + 1) * step));
            // A step below one sample can round two neighbouring lines to the same position; the
            // chop then still gets a length of one.
            const auto end = u < t + 1 ? t + 1 : std::min (u, length - 1);
            chops.push_back ({ t, end });
            if (end >= length - 1 || chops.size() >= 8)
                break;
        }
    }
    // Reached when there is no usable step, or when the origin lies on the last sample and leaves
    // no room for a chop.
    if (chops.empty())
    {
        host.showNotice ("Grid-Chop failed");
        return;
    }
    // Snapping waits until all ranges are computed, so a moved edge does not shift the grid for
    // the chops after it.
    for (auto& chop : chops)
        chop = parts.selection.snapRegionRange (chop, 0);
    parts.selection.applyChops (pad, chops, "Grid-Chop");
}
} // namespace tulo
