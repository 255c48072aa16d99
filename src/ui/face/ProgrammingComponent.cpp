/*
 * Arranges the song/segment key, its two lamps and a row of eight two-function keys, and paints
 * their captions. Key presses and releases go out through callbacks with the key's index, while
 * the mode key only asks the ScreenModeManager to toggle; the lamps follow when modeChanged is
 * called. The layout flags select the metrics, from which resized derives the bands and columns
 * that paint and the caption areas read later. A flag change therefore has to run resized before
 * the next paint.
 */
#include "ProgrammingComponent.h"

#include "edit/MidiAssignController.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    // Each key's function in song mode, then in segment mode, and its id.
    struct KeyText
    {
        const char* upper;
        const char* lower;
        const char* id;
    };
    // The row number is the key's identity throughout: it picks the button, column and caption
    // slots, is passed to the callbacks and offsets the MIDI assign address. Reordering rows
    // changes all of these together.
    constexpr KeyText keyTexts[ProgrammingComponent::numButtons] = {
        { "Trigger", "Metronome", "button-trigger-metronome" },
        { "Repeat", "Swing", "button-repeat-swing" },
        { "Subsong", "Copy", "button-subsong-copy" },
        { "Edit", "Time Sig", "button-edit-timesig" },
        { "Insert", "Seg Length", "button-insert-seglength" },
        { "Delete", "Erase", "button-delete-erase" },
        { "Tempo", "Quantize", "button-tempo-quantize" },
        { "Mix", "Undo", "button-mix-undo" },
    };

    constexpr int rightMargin = 32;
    constexpr int songBlockMaximum = 105;
    constexpr int lampSize = 12;
    constexpr int lampInset = 4;
    constexpr int lampTextGap = 6;
    constexpr float captionBandExtra = 4.0f;
    constexpr float minimumHorizontalScale = 0.7f;

    int rounded (float value) noexcept { return juce::roundToInt (value); }
} // namespace

const char* ProgrammingComponent::upperCaption (int key) noexcept
{
    // An index outside the table gives an empty string, not null, so the result can go straight
    // into a juce::String.
    return juce::isPositiveAndBelow (key, numButtons) ? keyTexts[key].upper : "";
}

const char* ProgrammingComponent::lowerCaption (int key) noexcept
{
    return juce::isPositiveAndBelow (key, numButtons) ? keyTexts[key].lower : "";
}

ProgrammingComponent::ProgrammingComponent()
{
    setComponentID ("programming");
    for (int i = 0; i < numButtons; ++i)
    {
        auto& button = buttons[static_cast<size_t> (i)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setComponentID (keyTexts[i].id);
        // Wrapping the first caption in a juce::String makes the plus signs join text; two plain
        // char pointers cannot be added.
        button->setTitle (juce::String (keyTexts[i].upper) + " / " + keyTexts[i].lower);
        // The callback is looked up at press time, so it may be set or replaced after
        // construction.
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
    songSegmentButton.setComponentID ("button-song-segment");
    songSegmentButton.setTitle ("Song/Segment");
    songSegmentButton.onPress = [this]
    { toggleSongSegmentMode(); };
    addAndMakeVisible (songSegmentButton);

    songLamp.setComponentID ("led-song");
    segmentLamp.setComponentID ("led-segment");
    // Segment is the state shown until a manager is attached and reports its mode.
    segmentLamp.setLit (true);
    addAndMakeVisible (songLamp);
    addAndMakeVisible (segmentLamp);
    addAndMakeVisible (title);
}

ProgrammingComponent::~ProgrammingComponent()
{
    // Unregisters this listener so the manager keeps no pointer to a destroyed component. The
    // manager must therefore still exist here, unless it was detached earlier.
    setScreenModeManager (nullptr);
}

ButtonComponent* ProgrammingComponent::getKeyButton (int key) noexcept
{
    // The component keeps ownership; callers get a plain pointer, or null for an index outside the
    // row.
    return juce::isPositiveAndBelow (key, numButtons) ? buttons[static_cast<size_t> (key)].get() : nullptr;
}

void ProgrammingComponent::setScreenModeManager (ScreenModeManager* manager)
{
    // Leaving the old manager before joining the new one keeps a single registration, even when
    // the same manager is passed twice.
    if (screenMode != nullptr)
        screenMode->removeListener (static_cast<ScreenModeManager::Listener*> (this));
    screenMode = manager;
    if (screenMode == nullptr)
        return;
    screenMode->addListener (static_cast<ScreenModeManager::Listener*> (this));
    // The current mode is applied at once, since the lamps would otherwise show the old state
    // until the next change. Detaching returns before this and leaves them as they were.
    modeChanged (screenMode->getMode());
}

void ProgrammingComponent::toggleSongSegmentMode()
{
    if (screenMode != nullptr)
        screenMode->toggleMode();
}

void ProgrammingComponent::modeChanged (int mode)
{
    // Any mode other than songMode counts as segment mode, so exactly one lamp is lit. The lamps
    // are set before the callback runs.
    const auto song = mode == ScreenModeManager::songMode;
    songLamp.setLit (song);
    segmentLamp.setLit (! song);
    if (onSongModeChanged)
        onSongModeChanged (song);
}

void ProgrammingComponent::setMidiAssignController (MidiAssignController* controller)
{
    // The mode key takes songSegmentSlot and the row follows it: key 0 gets songSegmentSlot + 1,
    // key 7 songSegmentSlot + 8.
    songSegmentButton.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, songSegmentSlot));
    for (int i = 0; i < numButtons; ++i)
        buttons[static_cast<size_t> (i)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, songSegmentSlot + 1 + i));
}

help::HelpTarget ProgrammingComponent::helpTargetAt (juce::Point<int> position)
{
    return help::findChildHelpTarget (*this, position);
}

//==============================================================================
void ProgrammingComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    updateTitleScale();
    // Called directly because the component's own bounds have not changed, only the metrics behind
    // the layout.
    resized();
    repaint();
}

void ProgrammingComponent::setPortraitLayout (bool portrait)
{
    if (portrait == portraitLayout)
        return;
    portraitLayout = portrait;
    // The narrow face has no room for the mode key; the header shows the mode instead.
    songSegmentButton.setVisible (! portrait);
    songLamp.setVisible (! portrait);
    segmentLamp.setVisible (! portrait);
    updateTitleScale();
    resized();
    repaint();
}

void ProgrammingComponent::updateTitleScale()
{
    title.setScale (compactLayout || portraitLayout ? 1.25f : 1.0f);
}

ProgrammingComponent::Metrics ProgrammingComponent::metrics() const noexcept
{
    // Portrait is tested first and so wins when both flags are set. The two sets differ only in
    // their last two values. The values fill Metrics by position, so their order must follow its
    // declaration.
    if (portraitLayout)
        return { 2.0f, 40.5f, 4.0f, 44.0f, 42.0f, 15.5f, 4.0f };
    if (compactLayout)
        return { 2.0f, 40.5f, 4.0f, 44.0f, 42.0f, 18.4f, 6.0f };
    return { 4.0f, 34.6f, 10.0f, 33.14f, 32.2f, 14.72f, 10.0f };
}

int ProgrammingComponent::usableWidth() const noexcept
{
    return juce::jmax (0, portraitLayout ? getWidth() : getWidth() - rightMargin);
}

int ProgrammingComponent::songBlockWidth() const noexcept
{
    // Portrait gives the block no width, so the keys start at the left edge. Otherwise it takes up
    // to 105 pixels before the keys get any: a width of 90 leaves 58 usable, all of it for the
    // block.
    return portraitLayout ? 0 : juce::jmin (usableWidth(), songBlockMaximum);
}

void ProgrammingComponent::resized()
{
    const auto m = metrics();
    const auto width = usableWidth();
    title.setBounds (0, rounded (m.titleGap), width, rounded (m.titleHeight));

    // Offsets are summed as floats and rounded only when a band is stored, so fractions do not
    // build up from band to band.
    const auto upperTop = m.titleGap + m.titleHeight + m.gapBelowTitle;
    const auto captionBand = m.captionHeight + captionBandExtra;
    const auto keyTop = upperTop + captionBand;
    const auto keyHeight = m.buttonHeight + m.captionGap;
    const auto lowerTop = keyTop + keyHeight;
    upperBand = { 0, rounded (upperTop), width, rounded (captionBand) };
    keyBand = { 0, rounded (keyTop), width, rounded (keyHeight) };
    lowerBand = { 0, rounded (lowerTop), width, rounded (captionBand) };

    const auto buttonSize = juce::Point<int> (rounded (m.buttonWidth), rounded (m.buttonHeight));
    const auto blockWidth = songBlockWidth();
    songBlock = { 0, upperBand.getY(), blockWidth, lowerBand.getBottom() - upperBand.getY() };
    // In portrait the hidden mode key and lamps keep their old bounds; the resized call on leaving
    // portrait places them again.
    if (! portraitLayout)
    {
        songSegmentButton.setBounds (juce::Rectangle<int> (0, keyBand.getY(), blockWidth, keyBand.getHeight()).withSizeKeepingCentre (buttonSize.x, buttonSize.y));
        songLamp.setBounds (lampInset, upperBand.getCentreY() - lampSize / 2, lampSize, lampSize);
        segmentLamp.setBounds (lampInset, lowerBand.getCentreY() - lampSize / 2, lampSize, lampSize);
    }

    // The keys share the rest in eight equal columns.
    const auto keysWidth = juce::jmax (0, width - blockWidth);
    // Edges are rounded, not widths, and each right edge equals the next left edge, so no gaps
    // appear. At width 636 the keys share 636 - 32 - 105 = 499 pixels, 62.375 each: the first
    // edges fall at 62, 125 and 187, making columns 62, 63 and 62 wide, and the last ends exactly
    // at 499.
    const auto columnWidth = static_cast<float> (keysWidth) / numButtons;
    for (int i = 0; i < numButtons; ++i)
    {
        const auto left = blockWidth + rounded (columnWidth * static_cast<float> (i));
        const auto right = blockWidth + rounded (columnWidth * static_cast<float> (i + 1));
        // The caption areas take only x and width from a column; their vertical extent comes from
        // the bands.
        columns[static_cast<size_t> (i)] = { left, 0, right - left, getHeight() };
        const auto column = juce::Rectangle<int> (left, keyBand.getY(), right - left, keyBand.getHeight());
        buttons[static_cast<size_t> (i)]->setBounds (column.withSizeKeepingCentre (buttonSize.x, buttonSize.y));
    }
}

juce::Rectangle<int> ProgrammingComponent::upperCaptionArea (int key) const
{
    if (! juce::isPositiveAndBelow (key, numButtons))
        return {};
    const auto& column = columns[static_cast<size_t> (key)];
    return { column.getX(), upperBand.getY(), column.getWidth(), upperBand.getHeight() };
}

juce::Rectangle<int> ProgrammingComponent::lowerCaptionArea (int key) const
{
    if (! juce::isPositiveAndBelow (key, numButtons))
        return {};
    const auto& column = columns[static_cast<size_t> (key)];
    return { column.getX(), lowerBand.getY(), column.getWidth(), lowerBand.getHeight() };
}

juce::String ProgrammingComponent::shownLowerCaption (int key) const
{
    const juce::String caption (lowerCaption (key));
    // Matched by its text, so rewording this entry in keyTexts means changing the comparison as
    // well. lowerCaption still returns the full form.
    return portraitLayout && caption == "Seg Length" ? juce::String ("SegLen") : caption;
}

void ProgrammingComponent::paint (juce::Graphics& g)
{
    const auto m = metrics();
    const juce::Colour colour (captionColour);
    const auto font = MachineAssets::europaFont (m.captionHeight);
    const auto fitted = compactLayout || portraitLayout;
    const auto drawCaption = [&] (ui::PreparedText& caption, const juce::String& text, juce::Rectangle<int> area)
    {
        // The tighter layouts may squeeze a caption to 0.7 of its width on one line; the regular
        // one keeps the glyph width and ends overlong text with an ellipsis.
        if (fitted)
            caption.drawFittedText (g, text, font, colour, area, juce::Justification::centred, 1, minimumHorizontalScale);
        else
            caption.drawText (g, text, font, colour, area.toFloat(), juce::Justification::centred, true);
    };
    for (int i = 0; i < numButtons; ++i)
    {
        // Each PreparedText remembers one caption, so each text needs its own slot; sharing one
        // would render again on every paint. Key 3 uses slots 6 and 7, and the two lamp texts take
        // 16 and 17 after the last key.
        const auto index = static_cast<size_t> (2 * i);
        drawCaption (captions[index], upperCaption (i), upperCaptionArea (i));
        drawCaption (captions[index + 1], shownLowerCaption (i), lowerCaptionArea (i));
    }

    if (portraitLayout)
        return;
    // The text starts right of the lamp at 4 + 12 + 6 = 22, which leaves 83 pixels in a full
    // 105-pixel block.
    const auto textX = lampInset + lampSize + lampTextGap;
    const auto textWidth = juce::jmax (0, songBlock.getWidth() - textX);
    captions[2 * numButtons].drawText (g, "Song", font, colour, juce::Rectangle<int> (textX, upperBand.getY(), textWidth, upperBand.getHeight()).toFloat(),
                                       juce::Justification::centredLeft, true);
    captions[2 * numButtons + 1].drawText (g, "Segment", font, colour,
                                           juce::Rectangle<int> (textX, lowerBand.getY(), textWidth, lowerBand.getHeight()).toFloat(),
                                           juce::Justification::centredLeft, true);
}
} // namespace tulo
