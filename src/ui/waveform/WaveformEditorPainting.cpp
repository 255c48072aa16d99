/*
 * Feeds the editor's painting and its timer. A paint gathers the component's state into one
 * WaveformEditorFace and hands it to the painter; the notice and the confirm prompt go over the
 * child components afterwards. The timer reads the playhead, keeps an armed loop running, and
 * stores the playing flag, playhead and notice that later paints and ticks read. Its order
 * matters: the loop section may replace the position that the display and playing updates below it
 * use.
 */
#include "WaveformEditorComponent.h"

#include "engine/interfaces/IEditorPlayback.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorPainter.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformSelection.h"
#include "ui/waveform/WaveformTempoKey.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
//==============================================================================
WaveformEditorFace WaveformEditorComponent::currentFace() const
{
    // The painter copies its last picture while two faces compare equal, so any state that changes
    // the drawing has to be in here to cause a redraw.
    WaveformEditorFace face;
    face.bounds = getLocalBounds();
    // Clamped twice so that a narrow editor gives a width of 0, not a negative one. With a width
    // of 800, a corner inset of 30 and a help button 24 wide, it is 752 - 30 - 24 - 54 = 644.
    face.titleWidth = std::max (0, std::max (0, getWidth() - 48) - closeCornerInset (*this) - helpButton.getWidth() - 54);
    face.title = title;
    face.padCaption = padCaption;
    face.controls = controlBounds;
    face.hovered = controlHovered;
    face.lights = lightBounds;
    // A control with empty bounds counts as disabled, and isControlEnabled is not asked about it.
    for (int i = 0; i < numWaveformControls; ++i)
        face.enabled[static_cast<size_t> (i)] = ! controlBounds[static_cast<size_t> (i)].isEmpty() && isControlEnabled (static_cast<WaveformControl> (i));
    face.moveMode = selection->isMoveMode();
    face.setLoopMode = selection->isSetLoopMode();
    face.zeroCrossingSnap = padManager != nullptr && padManager->isZeroCrossingSnapEnabled();
    // Set before exportsChops and canEdit, which both read it: a multi-bank pad offers neither.
    face.multiBank = shownPad >= 0 && isMultiBank (shownPad);
    face.exportsChops = ! face.multiBank && canExportChops();
    face.playing = playing;
    face.playTarget = isPlayTarget();
    face.loopPlayback = selection->isLoopPlayback();
    face.padEditable = canEditPad();
    face.canEdit = ! face.multiBank && canEdit();
    face.keyColoured = padManager != nullptr;
    face.makeupGain = padManager != nullptr && padManager->isMakeupGainEnabled();
    face.inputGainOffered = inputGainOffered();
    face.inputGainEnabled = inputGainKnob.isEnabled();
    face.inputGain = inputGainKnob.getValue();
    face.gridDivision = chops->getGridDivision();
    face.bpm = bpmText();
    face.key = keyText();
    face.chopNameEditor = regionNameEditor.isVisible() ? regionNameEditor.getBounds() : juce::Rectangle<int>();
    face.inputGainKnob = inputGainKnob.getBounds();
    return face;
}

void WaveformEditorComponent::paint (juce::Graphics& g)
{
    painter->paint (g, currentFace());
    hotspots.paintOverlays (g);
}

//==============================================================================
void WaveformEditorComponent::paintOverChildren (juce::Graphics& g)
{
    // Without the loaded assets neither the notice nor the prompt is drawn.
    if (! MachineAssets::loaded())
        return;
    const auto c = display.getBounds();
    WaveformEditorPainter::paintNotice (g, c, noticeText);
    if (confirm->isShowing())
        confirm->paint (g, c, confirm->deletesPad() ? "Delete pad " + padLabel (confirm->getPad()) + "?\nClears its sample, settings and effects." : exportConfirmText());
}

//==============================================================================
void WaveformEditorComponent::timerCallback()
{
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    // The pad counts only while the selected pad is also the one shown; otherwise -1 switches off
    // the playhead, loop and transpose work below.
    const auto pad = selected >= 0 && selected < numPads && selected == shownPad ? selected : -1;
    auto pos = pad >= 0 && editorPlayback != nullptr ? editorPlayback->editorPlayhead (pad) : juce::int64 { -1 };

    // Here playing still holds the previous tick's result, so a loop that has just run out is
    // still armed and can be restarted.
    const auto armed = pad >= 0 && playing && selection->isLoopPlayback() && playStartedFromButton;
    const auto* params = armed ? selection->pointParamsFor (pad) : nullptr;
    if (params != nullptr && editorPlayback != nullptr)
    {
        const auto points = TruncationValues::capture (*params);
        const auto startIndex = toSample (points.startPoint);
        if (pos < 0)
        {
            // A negative position means the pad has stopped: it is played again, and pos takes the
            // start so that this tick does not report a stop.
            editorPlayback->playPadFromEditor (pad);
            pos = startIndex;
        }
        else if (cachedStart < 0.0f)
        {
            // The first tick with a running playhead only notes the points, as there is nothing
            // yet to compare them with.
            cachedStart = points.startPoint;
            cachedEnd = points.endPoint;
            cachedLoop = points.loopPoint;
        }
        else if (points.startPoint != cachedStart || points.endPoint != cachedEnd || points.loopPoint != cachedLoop)
        {
            cachedStart = points.startPoint;
            cachedEnd = points.endPoint;
            cachedLoop = points.loopPoint;
            const auto endIndex = toSample (points.endPoint);
            if (pos < startIndex || pos >= endIndex - 1)
            {
                // The playhead is outside the new range: the loop starts over from its start.
                editorPlayback->cutPadFromEditor (pad);
                editorPlayback->playPadFromEditor (pad);
                pos = startIndex;
            }
            else
                editorPlayback->setPlayingRegion (pad, points.startPoint, points.endPoint, points.loopPoint);
        }
    }
    else
        cachedStart = cachedEnd = cachedLoop = -1.0f;

    const auto sounding = pos >= 0;
    // The display is updated only when the playhead appears, disappears or moves.
    if (sounding != playheadShown || (sounding && pos != shownPlayhead))
    {
        shownPlayhead = pos;
        playheadShown = sounding;
        display.setPlayhead (std::max<juce::int64> (pos, 0), sounding);
    }
    if (! gestures.isLoopDragActive())
        selection->showLoopMarker();

    const auto transpose = pad >= 0 ? tempoKey->shownPitchSemitones() : 0.0;
    // A new transpose repaints just the two boxes that depend on it, not the whole editor.
    if (transpose != cachedTranspose)
    {
        cachedTranspose = transpose;
        repaint (getControlBounds (WaveformControl::bpmBox));
        repaint (getControlBounds (WaveformControl::keyBox));
    }
    if (sounding != playing)
    {
        playing = sounding;
        repaint();
    }
    finePitch->setAuditionPlaying (playing);

    // Counts down to 0 and clears the notice once: from 3 it goes 2, 1, 0 and clears on the third
    // tick. At 0 nothing runs.
    if (noticeTicks >= 1 && --noticeTicks == 0)
    {
        noticeText = {};
        repaint();
    }
}
} // namespace tulo
