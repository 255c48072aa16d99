#include "WaveformFinePitch.h"

#include "edit/MixerStripCommands.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformPadDialogHost.h"

#include <algorithm>

namespace tulo
{
namespace
{
    constexpr int finePitchKind = 12; // the fader kind that writes a pad's fine pitch
} // namespace

WaveformFinePitch::WaveformFinePitch (WaveformPadDialogHost& dialogHost)
    : host (dialogHost)
{
    finePitchDialog.onPreview = [this] (float cents)
    { preview (cents); };
    finePitchDialog.onApply = [this] (float oldCents, float newCents)
    { apply (oldCents, newCents); };
    finePitchDialog.onClose = [this]
    {
        finePitchPad = -1;
        host.takeFocusBack();
    };
    finePitchDialog.onAuditionToggle = [this]
    {
        host.togglePlay();
        finePitchDialog.setAuditionPlaying (host.isPlaying());
    };
}

WaveformFinePitch::~WaveformFinePitch()
{
    finePitchDialog.onClose = nullptr;
    finePitchDialog.cancel();
}

float WaveformFinePitch::padCents() const
{
    return std::clamp (host.pads()->getPadParametersByIndex (finePitchPad)->getLiveSnapshot().finePitchCents.get(), -100.0f, 100.0f);
}

void WaveformFinePitch::open()
{
    if (! host.canEditPad())
        return;
    finePitchPad = host.getShownPad();
    finePitchDialog.setAuditionPlaying (host.isPlaying());
    finePitchDialog.open (padCents());
}

void WaveformFinePitch::preview (float cents)
{
    if (host.pads() == nullptr || finePitchPad < 0)
        return;
    if (auto* params = host.pads()->getPadParametersByIndex (finePitchPad))
        params->setFinePitchCents (cents);
}

void WaveformFinePitch::apply (float oldCents, float newCents)
{
    if (host.pads() == nullptr || finePitchPad < 0)
        return;
    // The live preview already wrote the new value; the step records the change from the old one.
    host.performEditOn (finePitchPad, new FaderParamCommand (host.pads(), finePitchPad, finePitchKind, oldCents, newCents), "Fine Pitch");
}

void WaveformFinePitch::followShownPad()
{
    if (! finePitchDialog.isVisible())
        return;
    if (! host.canEditPad())
    {
        finePitchDialog.cancel();
        finePitchPad = -1;
        return;
    }
    if (host.getShownPad() == finePitchPad)
        return;
    // What was changed on the previous pad stays there as its own step before the dialog
    // follows the new one.
    finePitchDialog.commitPending();
    finePitchPad = host.getShownPad();
    finePitchDialog.setBaseline (padCents());
}
} // namespace tulo
