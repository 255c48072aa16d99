#include "ui/face/FaceplateComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/LiveEraseController.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr int slotsPerBank = 8;
    constexpr int padCount = 32;
    const juce::Colour flatPanelColour (0xff3a3a3a);

    /** Takes up to `margin` of what is left, never more. */
    int takeMargin (int& left, int margin)
    {
        const auto taken = juce::jlimit (0, juce::jmax (0, left), margin);
        left -= taken;
        return taken;
    }
} // namespace

FaceplateComponent::FaceplateComponent (PluginProcessor& owner) : processor (owner)
{
    setComponentID ("faceplate");
    repeatController = std::make_unique<PadRepeatController> (owner.getAudioEngine(), owner.getSequencerModel(), owner.getPadManager());
    faceTop = std::make_unique<FaceTopComponent> (owner);
    faceBottom = std::make_unique<FaceBottomComponent> (owner);
    wireHooks();
    addAndMakeVisible (*faceTop);
    addAndMakeVisible (*faceBottom);
}

FaceplateComponent::~FaceplateComponent()
{
    stopTimer();
    // The engine drops the face's hooks and hands back the pads it holds before a panel goes.
    processor.getAudioEngine().setPadActivityCallbacks ({}, {});
    faceBottom.reset();
    faceTop.reset();
    repeatController.reset();
}

int FaceplateComponent::activeBank() const
{
    return processor.getPadManager().getActiveBank();
}

LiveEraseController* FaceplateComponent::liveErase() const noexcept
{
    return nullptr;
}

bool FaceplateComponent::heldDigitModifierActive() const
{
    return false;
}

bool FaceplateComponent::padHitsWanted() const
{
    if (faceTop == nullptr)
        return false;
    const auto* erase = liveErase();
    return (erase != nullptr && erase->isArmed()) || heldDigitModifierActive();
}

void FaceplateComponent::wireHooks()
{
    auto& grid = faceBottom->getPadGrid();

    grid.onErasePadPress = [this] (int slot)
    {
        auto* erase = liveErase();
        if (erase != nullptr && erase->isArmed() && juce::isPositiveAndBelow (slot, slotsPerBank))
            return erase->holdPad (slot, slot + slotsPerBank * activeBank());
        return false;
    };
    grid.onErasePadRelease = [this] (int slot)
    {
        if (auto* erase = liveErase())
            erase->releaseSlot (slot);
    };
    grid.isPadInputCaptured = [this]
    { return heldDigitModifierActive() || (repeatController != nullptr && repeatController->isActive()); };

    faceBottom->onRepeatBegin = [this]
    {
        if (repeatController != nullptr)
            repeatController->begin();
    };
    faceBottom->onRepeatEnd = [this]
    {
        if (repeatController != nullptr)
            repeatController->end();
    };

    processor.getAudioEngine().setPadActivityCallbacks (
        [this] (int pad)
        {
            auto* erase = liveErase();
            if (erase != nullptr && erase->isArmed())
                return juce::isPositiveAndBelow (pad, padCount) && erase->holdPad (pad % slotsPerBank, pad);
            return false;
        },
        [this] (int pad)
        {
            if (auto* erase = liveErase())
                erase->releasePad (pad);
        });
    startTimer (padHitIntervalMs);

    grid.onRepeatPadPress = [this] (int slot)
    { return repeatController != nullptr && repeatController->pressSlot (slot); };
    grid.onRepeatPadRelease = [this] (int slot)
    {
        if (repeatController != nullptr)
            repeatController->releaseSlot (slot);
    };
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
    faceBottom->setCompactLayout (compact);
    resized();
}

void FaceplateComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    if (! narrow)
        faceBottom->setNarrowLayout (false, 0, 0);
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
    faceTop->setBounds (10, top, w, topRoom - juce::jmin (topRoom, bottomExtra));
}

void FaceplateComponent::paint (juce::Graphics& g)
{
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
    auto& engine = processor.getAudioEngine();
    engine.setMidiPadCapture (padHitsWanted());
    engine.drainPadActivity();
}
} // namespace tulo
