#include "ui/face/FaceplateComponent.h"

#include "engine/AudioEngine.h"
#include "state/IPadManager.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    const juce::Colour flatPanelColour (0xff3a3a3a);

    /** Takes up to `margin` of what is left, never more. */
    int takeMargin (int& left, int margin)
    {
        const auto taken = juce::jlimit (0, juce::jmax (0, left), margin);
        left -= taken;
        return taken;
    }
} // namespace

FaceplateComponent::FaceplateComponent (const FaceServices& servicesToUse) : services (servicesToUse)
{
    setComponentID ("faceplate");
    repeatController = std::make_unique<PadRepeatController> (services.engine, services.sequencer, services.pads);
    faceTop = std::make_unique<FaceTopComponent> (services);
    faceBottom = std::make_unique<FaceBottomComponent> (services);
    wireHooks();
    addAndMakeVisible (*faceTop);
    addAndMakeVisible (*faceBottom);
    // A text too long for the LCD stays until read or until the user goes on: a press of any
    // key, pad or control of the face.
    pressWatch = std::make_unique<FacePressWatch> (*this, [this]
                                                   { faceTop->getMasterControl().dismissScrollingMessage(); });
}

FaceplateComponent::~FaceplateComponent()
{
    stopTimer();
    pressWatch.reset();
    // The engine drops the face's hooks and hands back the pads it holds before a panel goes.
    services.engine.setPadActivityCallbacks (this, {}, {});
    faceBottom.reset();
    faceTop.reset();
    repeatController.reset();
}

bool FaceplateComponent::padHitsWanted() const
{
    return faceTop != nullptr && faceTop->isPadInputTaken();
}

void FaceplateComponent::wireHooks()
{
    auto& grid = faceBottom->getPadGrid();
    auto& master = faceTop->getMasterControl();

    faceBottom->setSampleLoadUI (faceTop->sampleLoadUI());
    // The pad menu carries out its functions on the master control, whose pages show a pad by
    // flashing it on the grid.
    faceBottom->setPadContextActions (&master);
    faceBottom->setAnalysisController (&master.getPadAnalysis());
    master.setOnFlashPad ([this] (int pad)
                          { faceBottom->getPadGrid().flashPad (pad); });
    faceBottom->isSongEditActive = [this]
    { return faceTop->getScreenModeManager().getMode() == ScreenModeManager::songMode && faceTop->isSongStepEditing(); };
    // Live erase takes a pressed slot first, else an open Erase page picks its pad.
    grid.onErasePadPress = [this] (int slot)
    { return faceTop->pressSlotForErase (slot); };
    grid.onErasePadRelease = [this] (int slot)
    { faceTop->releaseSlotForErase (slot); };
    grid.onModifierPadPress = [this] (int slot)
    { return faceTop->pressSlotForModifier (slot); };
    grid.isPadInputCaptured = [this]
    { return faceTop->isHeldDigitModifierActive() || repeatController->isActive(); };

    faceBottom->onRepeatBegin = [this]
    { repeatController->begin(); };
    faceBottom->onRepeatEnd = [this]
    { repeatController->end(); };
    faceTop->setTapRepeatButton (&faceBottom->getTapRepeatButton());

    grid.onSelectedPadChanged = [&master] (int pad)
    {
        if (master.isErasePageOpen())
            master.selectErasePad (pad);
    };

    // Hits from MIDI or the host that the engine queued for the face: live erase holds them,
    // a held keypad digit mutes or solos their pad; anything else the engine plays itself.
    services.engine.setPadActivityCallbacks (
        this,
        [this] (int pad)
        { return faceTop->pressPadForModifier (pad); },
        [this] (int pad)
        { faceTop->releasePadForErase (pad); });
    startTimer (padHitIntervalMs);

    // The narrow face bottom mirrors the performance section's mode key and lamps.
    auto& performance = faceTop->getPerformance();
    faceBottom->onModeMirror = [this]
    { faceTop->getPerformanceModeManager().cycleFaderMode(); };
    performance.setOnModeLampsChanged ([this] (bool tune, bool mix, bool pan, bool multi)
                                       { faceBottom->setModeMirrorLamps (tune, mix, pan, multi); });
    faceTop->getPerformanceModeManager().onMultiModeChanged = [this, &performance]
    {
        performance.updateMultiLamp();
        faceBottom->getPadGrid().refreshPads();
    };

    grid.onRepeatPadPress = [this] (int slot)
    { return repeatController->pressSlot (slot); };
    grid.onRepeatPadRelease = [this] (int slot)
    { repeatController->releaseSlot (slot); };
}

//==============================================================================
void FaceplateComponent::setPaintOverride (std::function<bool (juce::Graphics&, juce::Rectangle<int>)> painter)
{
    paintOverride = std::move (painter);
    repaint();
}

void FaceplateComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    faceTop->setCompactLayout (compact);
    faceBottom->setCompactLayout (compact);
    resized();
}

void FaceplateComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    if (! narrow)
    {
        faceTop->setNarrowLayout (false, 0);
        faceBottom->setNarrowLayout (false, 0, 0);
    }
    resized();
}

void FaceplateComponent::resized()
{
    if (narrowLayout)
    {
        layoutNarrow();
        return;
    }

    auto width = getWidth();
    auto height = getHeight();
    const auto left = takeMargin (width, 32);
    takeMargin (width, 32);
    const auto top = takeMargin (height, 11);
    takeMargin (height, 7);
    juce::Rectangle<int> area { left, top, juce::jmax (0, width), juce::jmax (0, height) };

    if (compactLayout)
    {
        faceBottom->setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 122)));
        faceTop->setBounds (area);
    }
    else
    {
        faceTop->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 628)));
        faceBottom->setBounds (area);
    }
}

void FaceplateComponent::layoutNarrow()
{
    auto height = getHeight();
    const auto top = takeMargin (height, 6);
    takeMargin (height, 8);
    const auto h = juce::jmax (0, height);
    const auto w = juce::jmax (0, getWidth() - 20);

    auto padExtra = juce::jmin (juce::jmax (84, (w - 36) / 4), 118) - 84;
    auto spare = juce::jmax (0, h - 926);
    padExtra = juce::jmax (0, juce::jmin (padExtra, spare / 2));
    spare -= 2 * padExtra;
    const auto gap = juce::jmax (0, juce::jmin (spare / 2, 24));
    spare -= 2 * gap;
    const auto bottomExtra = juce::jmax (0, spare) / 4;

    faceBottom->setNarrowLayout (true, 84 + padExtra, bottomExtra);
    const auto bottomHeight = juce::jmin (h, 292 + 2 * padExtra + bottomExtra);
    faceBottom->setBounds (10, top + h - bottomHeight, w, bottomHeight);
    const auto topRoom = h - bottomHeight;
    faceTop->setNarrowLayout (true, bottomExtra);
    faceTop->setBounds (10, top, w, topRoom - juce::jmin (topRoom, bottomExtra));
}

void FaceplateComponent::paint (juce::Graphics& g)
{
    if (suppressBackground)
        return;
    const auto bounds = getLocalBounds();
    if (paintOverride && paintOverride (g, bounds))
        return;

    const auto& texture = MachineAssets::bgTexture();
    if (texture.isValid())
    {
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillRect (bounds);
    }
    else
    {
        g.fillAll (flatPanelColour);
    }
}

void FaceplateComponent::timerCallback()
{
    auto& engine = services.engine;
    engine.setMidiPadCapture (padHitsWanted());
    engine.drainPadActivity();
}
} // namespace tulo
