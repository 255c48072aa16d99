#include "WaveformEditorComponent.h"

#include "engine/cache/SampleCache.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/OnsetDetection.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/CanvasShading.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformSampleEdits.h"
#include "ui/waveform/WaveformSelection.h"

#include <algorithm>
#include <cmath>

// Chops by transients (Auto-Chop, off the message thread) and by the tempo grid, the grid
// lines, and the BPM and KEY fields.
namespace tulo
{
namespace
{
    using Segments = std::vector<onsetDetection::Range>;

    /** The same tuning for every onset pass of the editor. */
    OnsetOptions editorOnsetOptions()
    {
        return { 10, 256, 65.0f, 100.0f, 1.5f, 0.05f, 0.08f, 0.3f, 1.1f, 40.0f, 10.0f, 0.03f, 3.5f, 120.0f, 2.2f, 0.12f };
    }

    class AutoChopJob : public juce::ThreadPoolJob
    {
    public:
        AutoChopJob (juce::Component::SafePointer<WaveformEditorComponent> target, std::shared_ptr<const juce::AudioBuffer<float>> samples, double sampleRate, int jobGeneration,
                     std::function<void (WaveformEditorComponent&, int, Segments)> deliverTo)
            : juce::ThreadPoolJob ("Auto-Chop"), editor (std::move (target)), copy (std::move (samples)), rate (sampleRate), generation (jobGeneration), deliver (std::move (deliverTo))
        {
        }

        JobStatus runJob() override
        {
            auto segments = onsetDetection::detect (*copy, rate, editorOnsetOptions());
            copy.reset();
            juce::MessageManager::callAsync ([safe = editor, g = generation, found = std::move (segments), d = deliver]() mutable
                                             {
                                                 if (safe != nullptr)
                                                     d (*safe, g, std::move (found)); });
            return jobHasFinished;
        }

    private:
        juce::Component::SafePointer<WaveformEditorComponent> editor;
        std::shared_ptr<const juce::AudioBuffer<float>> copy;
        double rate;
        int generation;
        std::function<void (WaveformEditorComponent&, int, Segments)> deliver;
    };
} // namespace

void WaveformEditorComponent::requestAutoChopAsync()
{
    const auto found = edits->findPadBuffer();
    if (! found)
        return;
    auto copy = std::make_shared<const juce::AudioBuffer<float>> (*found->buffer);
    const auto g = ++generation;
    autoChopRunning = true;
    autoChopPad = found->pad;
    autoChopSampleId = effectiveSampleIdOf (found->pad);
    noticeText = "Analyzing...";
    noticeTicks = 0;
    repaint();
    analysisPool.addJob (new AutoChopJob (juce::Component::SafePointer<WaveformEditorComponent> (this), std::move (copy), sampleRate, g,
                                          [] (WaveformEditorComponent& editor, int requested, Segments segments)
                                          { editor.autoChopDelivered (requested, std::move (segments)); }),
                         true);
}

void WaveformEditorComponent::autoChopDelivered (int requestGeneration, Segments segments)
{
    if (generation.load() != requestGeneration)
        return;
    autoChopRunning = false;
    noticeText = {};
    noticeTicks = 0;
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // The pad manager reports a new selection before the editor refreshes for it: a result
    // for another pad or sample must not land on the one selected now.
    if (pad != autoChopPad || effectiveSampleIdOf (pad) != autoChopSampleId)
    {
        repaint();
        return;
    }
    if (validPad (pad) && ! isMultiBank (pad))
        chopsFromSegments (pad, segments);
    else
        repaint();
}

void WaveformEditorComponent::chopsFromSegments (int pad, const Segments& segments)
{
    if (pad < 0 || sampleLength <= 1 || padManager == nullptr || isMultiBank (pad))
        return;
    if (segments.empty())
    {
        showNotice ("No transients found");
        return;
    }
    const auto kept = std::min<size_t> (segments.size(), 8);
    std::vector<waveformEdit::SampleRange> ranges;
    for (size_t i = 0; i < kept; ++i)
    {
        const auto start = std::clamp<juce::int64> (segments[i].first, 0, sampleLength - 2);
        auto end = static_cast<juce::int64> (i + 1 < kept ? segments[i + 1].first : segments[i].second);
        end = std::max (std::min (end, sampleLength - 1), start + 1);
        ranges.push_back (selection->snapRegionRange ({ start, end }, 0));
    }
    applyChops (pad, ranges, "Auto-Chop");
}

//==============================================================================
namespace
{
    /** The first transient's start, moved up to where it reaches 5 % of its 50 ms peak; 0
        without one. Any thread. */
    juce::int64 firstTransientOf (const juce::AudioBuffer<float>& samples, double rate)
    {
        const auto segments = onsetDetection::detect (samples, rate, editorOnsetOptions());
        if (segments.empty())
            return 0;
        const auto start = static_cast<int> (segments.front().first);
        const auto window = std::max (static_cast<int> (std::llround (rate * 50.0 / 1000.0)), 1);
        const auto stop = std::min (start + window, samples.getNumSamples());
        auto peak = 0.0f;
        for (int c = 0; c < samples.getNumChannels(); ++c)
            for (int i = start; i < stop; ++i)
                peak = std::max (peak, std::abs (samples.getSample (c, i)));
        if (peak > 0.0f)
            for (int i = start; i < stop; ++i)
                for (int c = 0; c < samples.getNumChannels(); ++c)
                    if (std::abs (samples.getSample (c, i)) >= 0.05f * peak)
                        return std::min<juce::int64> (i, samples.getNumSamples() - 1);
        return std::min<juce::int64> (start, samples.getNumSamples() - 1);
    }
} // namespace

std::optional<juce::int64> WaveformEditorComponent::knownGridOrigin (const PadParameters& params) const
{
    const auto origin = toSample (capturePadPoints (params).startPoint);
    if (origin > 0 && params.getNumRegions() == 0)
        return origin;
    if (sampleIdOf (params) == originSampleId && originLength == sampleLength)
        return originSample;
    return std::nullopt;
}

juce::int64 WaveformEditorComponent::gridOrigin (const PadParameters& params)
{
    if (const auto known = knownGridOrigin (params))
        return *known;
    const auto id = sampleIdOf (params);
    const auto* cached = sampleCache != nullptr ? sampleCache->find (id) : nullptr;
    if (cached == nullptr || cached->getNumSamples() != sampleLength || ! (sampleRate > 0.0))
        return 0;
    originSampleId = id;
    originLength = sampleLength;
    originSample = std::min (firstTransientOf (*cached, sampleRate), sampleLength - 1);
    return originSample;
}

void WaveformEditorComponent::findGridOriginAsync (const PadParameters& params)
{
    // The onset pass over a long sample would stall the interface: it runs on the pool and
    // the lines follow when it is done, unless the editor has moved on since.
    const auto id = sampleIdOf (params);
    const auto* cached = sampleCache != nullptr ? sampleCache->find (id) : nullptr;
    if (cached == nullptr || cached->getNumSamples() != sampleLength || ! (sampleRate > 0.0) || originPendingId == id)
        return;
    originPendingId = id;
    auto copy = std::make_shared<const juce::AudioBuffer<float>> (*cached);
    const auto rate = sampleRate;
    const auto g = generation.load();
    analysisPool.addJob (
        [safe = juce::Component::SafePointer<WaveformEditorComponent> (this), copy, rate, g, id]
        {
            const auto found = firstTransientOf (*copy, rate);
            const auto length = static_cast<juce::int64> (copy->getNumSamples());
            juce::MessageManager::callAsync (
                [safe, g, id, found, length]
                {
                    if (safe == nullptr || safe->originPendingId != id)
                        return;
                    safe->originPendingId = {};
                    if (safe->generation.load() != g || length != safe->sampleLength)
                        return;
                    safe->originSampleId = id;
                    safe->originLength = length;
                    safe->originSample = std::min (found, length - 1);
                    safe->updateGridLines();
                });
        });
}

void WaveformEditorComponent::updateGridLines()
{
    gridLines.clear();
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (validPad (pad) && sampleLength > 0 && ! isMultiBank (pad))
    {
        const auto& params = *padManager->getPadParametersByIndex (pad);
        const auto bpm = params.getPadBpm();
        const auto known = bpm > 0.0 ? knownGridOrigin (params) : std::nullopt;
        if (bpm > 0.0 && ! known)
            findGridOriginAsync (params);
        if (known)
        {
            const auto origin = *known;
            const auto step = gridStepSamples (origin, sampleLength, sampleRate, params.getPadBpm(), gridDivisionBeats (gridDivision));
            if (step > 0.0)
            {
                auto m = static_cast<juce::int64> (std::floor (-static_cast<double> (origin) / step));
                while (origin + std::llround (static_cast<double> (m) * step) < 0)
                    ++m;
                for (; gridLines.size() < 1024; ++m)
                {
                    const auto line = origin + static_cast<juce::int64> (std::llround (static_cast<double> (m) * step));
                    if (line >= sampleLength)
                        break;
                    gridLines.push_back (line);
                }
            }
        }
    }
    display.setMarkers (gridLines);
    display.repaint();
}

void WaveformEditorComponent::setGridDivision (int id)
{
    if (id < 1 || id > 9)
        return;
    gridDivision = id - 1;
    updateGridLines();
    repaint();
}

void WaveformEditorComponent::showGridMenu (juce::Rectangle<int> at)
{
    if (! canEdit())
        return;
    WaveformEditorMenus::gridMenu (gridDivision, menuLookAndFeel)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (at)),
                        [safe = juce::Component::SafePointer<WaveformEditorComponent> (this)] (int id)
                        {
                            if (safe != nullptr)
                                safe->setGridDivision (id);
                        });
}

//==============================================================================
void WaveformEditorComponent::requestGridChop()
{
    if (! canEdit())
        return;
    const auto pad = padManager->getSelectedPad();
    auto& params = *padManager->getPadParametersByIndex (pad);
    if (params.getPadBpm() > 0.0)
    {
        cancelPendingGridChop();
        gridChop (pad, gridDivision);
        return;
    }
    if (analysisController == nullptr)
    {
        showNotice ("No BPM detected");
        return;
    }
    gridChopPending = true;
    gridChopPad = pad;
    gridChopSampleId = sampleIdOf (params);
    gridChopDivision = gridDivision;
    analysisController->clearResult (pad);
    analysisController->requestAnalysis (pad);
    noticeText = "Analyzing...";
    noticeTicks = 0;
    repaint();
    if (analysisController->isAnalysisPending (pad) || ! gridChopPending)
        return;
    if (params.getPadBpm() > 0.0)
    {
        onAnalysisChanged();
        return;
    }
    cancelPendingGridChop();
    showNotice ("No BPM detected");
}

void WaveformEditorComponent::onAnalysisChanged()
{
    if (! gridChopPending || padManager == nullptr || analysisController == nullptr)
        return;
    if (gridChopPad != padManager->getSelectedPad())
        return;
    const auto* params = padManager->getPadParametersByIndex (gridChopPad);
    if (params == nullptr || sampleIdOf (*params) != gridChopSampleId)
    {
        cancelPendingGridChop();
        return;
    }
    if (params->getPadBpm() > 0.0)
    {
        const auto division = gridChopDivision;
        const auto pad = gridChopPad;
        cancelPendingGridChop();
        gridChop (pad, division);
        return;
    }
    if (analysisController->isAnalysisPending (gridChopPad))
        return;
    cancelPendingGridChop();
    showNotice ("No BPM detected");
}

void WaveformEditorComponent::cancelPendingGridChop()
{
    if (! std::exchange (gridChopPending, false))
        return;
    gridChopPad = -1;
    gridChopSampleId = {};
    if (noticeTicks == 0 && noticeText.isNotEmpty())
    {
        noticeText = {};
        repaint();
    }
}

void WaveformEditorComponent::gridChop (int pad, int division)
{
    if (pad < 0 || sampleLength <= 1 || padManager == nullptr)
        return;
    const auto* params = padManager->getPadParametersByIndex (pad);
    if (params == nullptr)
        return;
    const auto origin = gridOrigin (*params);
    const auto step = gridStepSamples (origin, sampleLength, sampleRate, params->getPadBpm(), gridDivisionBeats (division));
    std::vector<waveformEdit::SampleRange> chops;
    if (step > 0.0)
    {
        for (juce::int64 i = 0;; ++i)
        {
            const auto t = origin + static_cast<juce::int64> (std::llround (static_cast<double> (i) * step));
            if (t >= sampleLength - 1)
                break;
            const auto u = origin + static_cast<juce::int64> (std::llround (static_cast<double> (i + 1) * step));
            const auto end = u < t + 1 ? t + 1 : std::min (u, sampleLength - 1);
            chops.push_back ({ t, end });
            if (end >= sampleLength - 1 || chops.size() >= 8)
                break;
        }
    }
    if (chops.empty())
    {
        showNotice ("Grid-Chop failed");
        return;
    }
    for (auto& chop : chops)
        chop = selection->snapRegionRange (chop, 0);
    applyChops (pad, chops, "Grid-Chop");
}

//==============================================================================
double WaveformEditorComponent::shownPitchSemitones() const
{
    const auto pad = padManager->getSelectedPad();
    const auto* params = selection->pointParamsFor (pad);
    if (params == nullptr)
        return 0.0;
    const auto& live = params->getLiveSnapshot();
    return static_cast<double> (live.pitch.get()) + static_cast<double> (live.turntableCleanPitch.get());
}

juce::String WaveformEditorComponent::bpmText() const
{
    if (padManager == nullptr || padManager->getSelectedPad() != shownPad || ! validPad (shownPad))
        return "BPM --";
    const auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto bpm = params.getPadBpm();
    if (bpm > 0.0)
        return "BPM " + juce::String (bpm * std::pow (2.0, shownPitchSemitones() / 12.0), 1) + (params.getPadBpmManual() ? "*" : "");
    if (analysisController != nullptr && analysisController->isAnalysisPending (shownPad))
        return "BPM ...";
    return "BPM --";
}

juce::String WaveformEditorComponent::keyText() const
{
    if (padManager == nullptr || padManager->getSelectedPad() != shownPad || ! validPad (shownPad))
        return "KEY --";
    const auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto key = params.getPadKey();
    if (key.isNotEmpty())
        return "KEY " + musicalKey::formatForDisplay (key, static_cast<int> (std::lround (shownPitchSemitones()))) + (params.getPadKeyManual() ? "*" : "");
    if (analysisController != nullptr && analysisController->isAnalysisPending (shownPad))
        return "KEY ...";
    return "KEY --";
}

void WaveformEditorComponent::beginTempoEntry (juce::Rectangle<int> at)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    const auto bpm = padManager->getPadParametersByIndex (shownPad)->getPadBpm();
    bpmEditor.setText (bpm > 0.0 ? juce::String (bpm, 1) : juce::String(), juce::dontSendNotification);
    bpmEditor.setBounds (at);
    bpmEditor.setVisible (true);
    if (isShowing())
        bpmEditor.grabKeyboardFocus();
    bpmEditor.selectAll();
    repaint();
}

void WaveformEditorComponent::commitTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    bpmEditor.setVisible (false);
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto text = bpmEditor.getText().trim();
    if (text.isEmpty())
    {
        params.clearPadBpm();
        if (analysisController != nullptr)
            analysisController->clearResult (shownPad);
        requestAnalysisIfVisible();
    }
    else if (text.indexOfChar ('.') == text.lastIndexOfChar ('.'))
    {
        const auto value = text.getDoubleValue();
        if (value > 0.0)
        {
            params.setPadBpm (std::clamp (value, 30.0, 400.0));
            params.setPadBpmManual (true);
        }
    }
    updateGridLines();
    repaint();
}

void WaveformEditorComponent::hideTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    bpmEditor.setVisible (false);
    repaint();
}

void WaveformEditorComponent::showKeyMenu (juce::Rectangle<int> at)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    const auto stored = padManager->getPadParametersByIndex (shownPad)->getPadKey();
    WaveformEditorMenus::keyMenu (stored, findColour (juce::PopupMenu::textColourId), menuLookAndFeel)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (at)),
                        [safe = juce::Component::SafePointer<WaveformEditorComponent> (this)] (int id)
                        {
                            if (safe != nullptr)
                                safe->keyMenuChosen (id);
                        });
}

void WaveformEditorComponent::keyMenuChosen (int id)
{
    if (padManager == nullptr || ! validPad (shownPad) || padManager->getSelectedPad() != shownPad)
        return;
    auto& params = *padManager->getPadParametersByIndex (shownPad);
    const auto& names = musicalKey::keyNames();
    if (id >= 1 && id <= names.size())
    {
        params.setPadKey (names[id - 1]);
        params.setPadKeyManual (true);
    }
    else if (id == 25)
    {
        params.clearPadKey();
        if (analysisController != nullptr)
            analysisController->clearResult (shownPad);
        requestAnalysisIfVisible();
    }
    repaint();
}

void WaveformEditorComponent::requestAnalysisIfVisible()
{
    const auto pad = padManager != nullptr ? padManager->getSelectedPad() : -1;
    if (isVisible() && analysisController != nullptr && validPad (pad) && pad == shownPad)
        analysisController->requestAnalysis (pad);
}
} // namespace tulo
