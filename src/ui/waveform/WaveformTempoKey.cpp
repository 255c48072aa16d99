/*
 * Turns the tempo and key stored on the shown pad into field texts, and writes what the user types
 * or picks back to that pad. The pad's pitch is applied only on the way out to the texts, so a
 * later pitch change moves them without touching the stored values. The text entry and the
 * asynchronous menu check again on completion that the shown pad is still the selected one, as the
 * selection can move while they are open. Removing a value clears it on the pad, then clears the
 * analysis result, then requests a new analysis.
 */
#include "ui/waveform/WaveformTempoKey.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformAnalysisHost.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformEditorMenus.h"
#include "ui/waveform/WaveformSelection.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
WaveformTempoKey::WaveformTempoKey (WaveformAnalysisHost& owner, Parts shownIn) : host (owner), parts (shownIn)
{
    bpmEditor.setComponentID ("bpmEditor");
    bpmEditor.setMultiLine (false);
    bpmEditor.setJustification (juce::Justification::centred);
    bpmEditor.setInputRestrictions (8, "0123456789.");
    // The filter still lets through text with several dots, such as "1.2.3", so commitTempoEntry()
    // has to check for that itself.
    bpmEditor.onReturnKey = [this]
    {
        // Committing first hides the entry, so the focus loss caused by the next lines finds it
        // hidden and writes nothing a second time.
        commitTempoEntry();
        if (parts.editor.isShowing())
            parts.editor.grabKeyboardFocus();
    };
    bpmEditor.onFocusLost = [this]
    { commitTempoEntry(); };
    bpmEditor.onEscapeKey = [this]
    {
        // Hiding comes before the focus moves: the focus loss also calls commitTempoEntry(), which
        // drops the text once the entry is hidden.
        hideTempoEntry();
        if (parts.editor.isShowing())
            parts.editor.grabKeyboardFocus();
    };
}

bool WaveformTempoKey::showsSelectedPad() const
{
    const auto* pads = host.pads();
    const auto shown = host.getShownPad();
    return pads != nullptr && validPad (shown) && pads->getSelectedPad() == shown;
}

double WaveformTempoKey::shownPitchSemitones() const
{
    // Needs a pad manager, which bpmText() and keyText() have checked through showsSelectedPad()
    // before they call this. That check also makes the selected pad the shown one.
    const auto pad = host.pads()->getSelectedPad();
    const auto* params = parts.selection.pointParamsFor (pad);
    if (params == nullptr)
        return 0.0;
    const auto& live = params->getLiveSnapshot();
    return static_cast<double> (live.pitch.get()) + static_cast<double> (live.turntableCleanPitch.get());
}

juce::String WaveformTempoKey::fieldText (const char* name, bool known, const juce::String& value, bool typed) const
{
    // A stored value wins over a running analysis: "120.0" typed by the user reads "BPM 120.0*"
    // even while a result is pending.
    if (known)
        return name + (" " + value) + (typed ? "*" : "");
    const auto* analysis = host.analysis();
    return name + juce::String (analysis != nullptr && analysis->isAnalysisPending (host.getShownPad()) ? " ..." : " --");
}

juce::String WaveformTempoKey::bpmText() const
{
    if (! showsSelectedPad())
        return "BPM --";
    const auto& params = *host.pads()->getPadParametersByIndex (host.getShownPad());
    const auto bpm = params.getPadBpm();
    // Twelve semitones double the tempo: a stored 120 reads 240.0 at +12 and 60.0 at -12. A stored
    // 0 or less counts as no tempo.
    const auto shown = bpm > 0.0 ? juce::String (bpm * std::pow (2.0, shownPitchSemitones() / 12.0), 1) : juce::String();
    return fieldText ("BPM", bpm > 0.0, shown, params.getPadBpmManual());
}

juce::String WaveformTempoKey::keyText() const
{
    if (! showsSelectedPad())
        return "KEY --";
    const auto& params = *host.pads()->getPadParametersByIndex (host.getShownPad());
    const auto key = params.getPadKey();
    // A key moves only in whole semitones, so the pitch is rounded to the nearest one: 0.4 leaves
    // the key as stored although the tempo text already shifts, and 1.5 moves it by 2.
    const auto shown = key.isNotEmpty() ? musicalKey::formatForDisplay (key, static_cast<int> (std::lround (shownPitchSemitones()))) : juce::String();
    return fieldText ("KEY", key.isNotEmpty(), shown, params.getPadKeyManual());
}

void WaveformTempoKey::beginTempoEntry (juce::Rectangle<int> at)
{
    if (! showsSelectedPad())
        return;
    const auto bpm = host.pads()->getPadParametersByIndex (host.getShownPad())->getPadBpm();
    // The entry holds the stored tempo, not the pitched one in the field: at +12 a field reading
    // 240.0 opens with 120.0. Filling in the pitched figure would apply the pitch twice after a
    // commit.
    bpmEditor.setText (bpm > 0.0 ? juce::String (bpm, 1) : juce::String(), juce::dontSendNotification);
    bpmEditor.setBounds (at);
    bpmEditor.setVisible (true);
    if (parts.editor.isShowing())
        bpmEditor.grabKeyboardFocus();
    bpmEditor.selectAll();
    host.repaintEditor();
}

void WaveformTempoKey::commitTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    // Hidden before anything is written, because hiding a focused editor takes its focus and so
    // calls this method again; the visibility check above must fail by then.
    bpmEditor.setVisible (false);
    if (! showsSelectedPad())
        return;
    const auto shown = host.getShownPad();
    auto& params = *host.pads()->getPadParametersByIndex (shown);
    const auto text = bpmEditor.getText().trim();
    if (text.isEmpty())
    {
        params.clearPadBpm();
        if (auto* analysis = host.analysis())
            analysis->clearResult (shown);
        requestAnalysisIfVisible();
    }
    else if (text.indexOfChar ('.') == text.lastIndexOfChar ('.'))
    {
        // Text with two or more dots never gets here, and a lone "." parses as 0 and is ignored;
        // in both cases the old tempo stays. Otherwise 5 is stored as 30 and 999 as 400.
        const auto value = text.getDoubleValue();
        if (value > 0.0)
        {
            params.setPadBpm (std::clamp (value, 30.0, 400.0));
            params.setPadBpmManual (true);
        }
    }
    parts.chops.updateGridLines();
    host.repaintEditor();
}

void WaveformTempoKey::hideTempoEntry()
{
    if (! bpmEditor.isVisible())
        return;
    bpmEditor.setVisible (false);
    host.repaintEditor();
}

void WaveformTempoKey::showKeyMenu (juce::Rectangle<int> at, juce::LookAndFeel& look)
{
    if (! showsSelectedPad())
        return;
    const auto stored = host.pads()->getPadParametersByIndex (host.getShownPad())->getPadKey();
    WaveformEditorMenus::keyMenu (stored, parts.editor.findColour (juce::PopupMenu::textColourId), look)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (parts.editor.localAreaToGlobal (at)),
                        [safe = juce::WeakReference<WaveformTempoKey> (this)] (int id)
                        {
                            // The menu can outlive this object; the weak reference is then null
                            // and the choice is dropped.
                            if (auto* fields = safe.get())
                                fields->keyMenuChosen (id);
                        });
}

void WaveformTempoKey::keyMenuChosen (int id)
{
    if (! showsSelectedPad())
        return;
    const auto shown = host.getShownPad();
    auto& params = *host.pads()->getPadParametersByIndex (shown);
    const auto& names = musicalKey::keyNames();
    // Menu ids start at 1 and the names at 0, so id 1 picks names[0]. A dismissed menu sends 0,
    // which matches neither branch and leaves the key alone.
    if (id >= 1 && id <= names.size())
    {
        params.setPadKey (names[id - 1]);
        params.setPadKeyManual (true);
    }
    else if (id == 25)
    {
        params.clearPadKey();
        if (auto* analysis = host.analysis())
            analysis->clearResult (shown);
        requestAnalysisIfVisible();
    }
    host.repaintEditor();
}

void WaveformTempoKey::requestAnalysisIfVisible()
{
    const auto* pads = host.pads();
    const auto pad = pads != nullptr ? pads->getSelectedPad() : -1;
    auto* analysis = host.analysis();
    if (parts.editor.isVisible() && analysis != nullptr && validPad (pad) && pad == host.getShownPad())
        analysis->requestAnalysis (pad);
}
} // namespace tulo
