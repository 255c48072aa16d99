#include "ProgrammingComponent.h"

namespace tulo
{
namespace
{
    // Each key's function in song mode, then in segment mode.
    constexpr const char* keyLabels[ProgrammingComponent::numButtons][2] = {
        { "Trigger", "Metronome" },
        { "Repeat", "Swing" },
        { "Subsong", "Copy" },
        { "Edit", "Time Sig" },
        { "Insert", "Seg Length" },
        { "Delete", "Erase" },
        { "Tempo", "Quantize" },
        { "Mix", "Undo" },
    };

    constexpr int titleHeight = 24;
} // namespace

ProgrammingComponent::ProgrammingComponent()
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto& button = buttons[static_cast<size_t> (i)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setText (keyLabels[i][1]);
        button->onPress = [this, i]
        {
            if (onKeyPressed)
                onKeyPressed (i);
        };
        button->onRelease = [this, i]
        {
            if (onKeyReleased)
                onKeyReleased (i);
        };
        addAndMakeVisible (*button);
    }
    songSegmentButton.setText ("Song/\nSegment");
    songSegmentButton.setComponentID ("button-song-segment");
    songSegmentButton.onPress = [this]
    { toggleSongSegmentMode(); };
    addAndMakeVisible (songSegmentButton);

    songLamp.setComponentID ("led-song");
    segmentLamp.setComponentID ("led-segment");
    segmentLamp.setLit (true);
    addAndMakeVisible (songLamp);
    addAndMakeVisible (segmentLamp);
    addAndMakeVisible (title);
}

ProgrammingComponent::~ProgrammingComponent()
{
    setScreenModeManager (nullptr);
}

void ProgrammingComponent::setScreenModeManager (ScreenModeManager* manager)
{
    if (screenMode != nullptr)
        screenMode->removeListener (static_cast<ScreenModeManager::Listener*> (this));
    screenMode = manager;
    if (screenMode == nullptr)
        return;
    screenMode->addListener (static_cast<ScreenModeManager::Listener*> (this));
    modeChanged (screenMode->getMode());
}

void ProgrammingComponent::toggleSongSegmentMode()
{
    if (screenMode != nullptr)
        screenMode->toggleMode();
}

void ProgrammingComponent::modeChanged (int mode)
{
    const auto song = mode == ScreenModeManager::songMode;
    songLamp.setLit (song);
    segmentLamp.setLit (! song);
    if (onSongModeChanged)
        onSongModeChanged (song);
}

void ProgrammingComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    updateTitleScale();
    resized();
    repaint();
}

void ProgrammingComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    // The narrow face has no room for the mode key; the screen shows the mode instead.
    songSegmentButton.setVisible (! narrow);
    songLamp.setVisible (! narrow);
    segmentLamp.setVisible (! narrow);
    updateTitleScale();
    resized();
    repaint();
}

void ProgrammingComponent::updateTitleScale()
{
    title.setScale (compactLayout || narrowLayout ? 1.25f : 1.0f);
}

void ProgrammingComponent::resized()
{
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (juce::jmin (titleHeight, area.getHeight())));
    if (! narrowLayout)
    {
        auto modeColumn = area.removeFromRight (area.getWidth() / (numButtons + 1));
        auto lamps = modeColumn.removeFromTop (modeColumn.getHeight() / 4);
        songLamp.setBounds (lamps.removeFromLeft (lamps.getWidth() / 2).withSizeKeepingCentre (10, 10));
        segmentLamp.setBounds (lamps.withSizeKeepingCentre (10, 10));
        songSegmentButton.setBounds (modeColumn);
    }
    auto top = area.removeFromTop (area.getHeight() / 2);
    const auto width = area.getWidth() / (numButtons / 2);
    for (int i = 0; i < numButtons; ++i)
        buttons[static_cast<size_t> (i)]->setBounds ((i < numButtons / 2 ? top : area).withWidth (width).withX (area.getX() + (i % (numButtons / 2)) * width));
}
} // namespace tulo
