/*
 * Links the stretch dialog to the renderer for the pad on show: opening fills the dialog from the
 * pad's stored sample id, and Apply comes back through a callback to render. Both steps test for a
 * renderer and an editable pad, since either can change while the dialog is open.
 */
#include "WaveformTimestretch.h"

#include "edit/PadDerivedRenderer.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "sampleproc/stretch/StretchKeys.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformPadDialogHost.h"

namespace tulo
{
WaveformTimestretch::WaveformTimestretch (WaveformPadDialogHost& dialogHost)
    : host (dialogHost)
{
    timestretchDialog.onApply = [this] (TimeStretchEngine::Options options)
    { apply (options); };
    timestretchDialog.onClose = [this]
    { host.takeFocusBack(); };
    timestretchDialog.setProjectTempoProvider ([this]
                                               { return host.projectBpm(); });
}

void WaveformTimestretch::open()
{
    if (host.renderer() == nullptr || ! host.canEditPad())
        return;
    const auto pad = host.getShownPad();
    const auto options = timeStretch::optionsFromKey (host.storedSampleIdOf (pad));
    const auto bpm = host.pads()->getPadParametersByIndex (pad)->getPadBpm();
    // The pad's tempo is scaled by the recorded percentage: 120 at 50 percent opens as 60. An
    // unknown tempo is passed as 0.
    timestretchDialog.open (bpm > 0.0 ? bpm * options.percent / 100.0 : 0.0, options);
}

void WaveformTimestretch::apply (TimeStretchEngine::Options options)
{
    auto* renderer = host.renderer();
    if (renderer == nullptr || ! host.canEditPad())
        return;
    const auto pad = host.getShownPad();
    // The pad is cut before its audio is rendered anew.
    if (auto* playback = host.playback())
        playback->cutPadFromEditor (pad);
    const auto result = renderer->timeStretchPad (pad, options);
    if (result == 2)
        host.showNotice ("Timestretch failed");
    else if (result == 1)
        host.showNotice ("No change");
}

void WaveformTimestretch::close()
{
    if (! timestretchDialog.isVisible())
        return;
    timestretchDialog.setVisible (false);
    host.takeFocusBack();
}

bool WaveformTimestretch::keyPressed (const juce::KeyPress& key)
{
    if (! timestretchDialog.isVisible())
        return false;
    // The dialog's own answer is ignored, so a key it has no use for still does not reach the
    // caller's shortcuts.
    timestretchDialog.keyPressed (key);
    return true;
}
} // namespace tulo
