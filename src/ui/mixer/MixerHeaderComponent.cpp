/*
 * Draws and hit-tests a one-row bar whose items, apart from the help toggle and the close button,
 * are painted rectangles and not child components. itemBounds() is the one source of the layout:
 * painting, hit-testing, the partial repaints, the help targets and the placing of the two
 * children go through it. A press runs from itemAt() to isItemEnabled() and then to the matching
 * callback. The setters store what they are given and ask for a repaint. A press changes no state
 * in the bar itself, so the owner answers a callback by calling the setters.
 */
#include "ui/mixer/MixerHeaderComponent.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    const juce::Colour flatBackground (0xffc9c7be);
    const juce::Colour ink (0xff343434);
    const juce::Colour buttonFace (0xfffdfdfd);
    const juce::Colour buttonLit (0xfff0a030);
    const juce::Colour buttonText (0xff202020);
    const juce::Colour fieldFace (0xff459a90);
    const juce::Colour fieldText (0xff1a3a35);
    const juce::Colour veil (0x8cbdc3c7);

    constexpr int controlHeight = 30;

    // Before the machine assets are loaded, a default JUCE font of the same height stands in, so
    // the bar can paint its text at that stage too.
    juce::Font europa (float height, bool bold)
    {
        if (MachineAssets::loaded())
            return bold ? MachineAssets::europaBoldFont (height) : MachineAssets::europaFont (height);
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    }

    juce::Font lcd (float height)
    {
        return MachineAssets::loaded() ? MachineAssets::lcdFont (height) : juce::Font (height);
    }

    // The veil goes on last, over face, outline and text, so a disabled button fades as a whole
    // and keeps its lit or plain face underneath. An empty area, which itemBounds() gives when the
    // bar has run out of width, draws nothing, not even an outline.
    void drawButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool enabled, bool lit)
    {
        if (area.isEmpty())
            return;
        g.setColour (lit ? buttonLit : buttonFace);
        g.fillRect (area);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (184)));
        g.drawRect (area, 1);
        g.setColour (buttonText);
        g.setFont (europa (14.0f, true));
        g.drawText (text, area, juce::Justification::centred, false);
        if (! enabled)
        {
            g.setColour (veil);
            g.fillRect (area);
        }
    }

    void drawField (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool enabled)
    {
        if (area.isEmpty())
            return;
        g.setColour (fieldFace);
        g.fillRect (area);
        g.setColour (juce::Colours::black);
        g.drawRect (area, 1);
        g.setColour (fieldText);
        g.setFont (lcd (12.0f));
        // The text keeps 5 pixels clear on either side: a 190 pixel field gives it 180 pixels
        // starting at 5. The name field can shrink below 10 pixels, hence the floor at zero.
        g.drawText (text, area.withTrimmedLeft (5).withWidth (juce::jmax (area.getWidth() - 10, 0)), juce::Justification::centred, false);
        if (! enabled)
        {
            g.setColour (veil);
            g.fillRect (area);
        }
    }

    void drawThemeIndicator (juce::Graphics& g, juce::Rectangle<int> area, bool dark, bool enabled)
    {
        if (area.getWidth() < 1 || area.getHeight() < 1)
            return;
        // In the full 30 by 30 area the circle's outer size is 22. The 1.5 pixel outline straddles
        // its path, so the path is inset by 0.75 and measures 20.5, which puts the outer edge of
        // the stroke at 22. An area squeezed to 8 pixels wide gives 8 and 6.5.
        const auto d = static_cast<float> (juce::jmin (area.getWidth(), area.getHeight(), 22));
        const auto centre = area.toFloat().getCentre();
        const auto side = juce::jmax (d - 1.5f, 0.0f);
        const juce::Rectangle<float> circle (centre.x - d / 2.0f + 0.75f, centre.y - d / 2.0f + 0.75f, side, side);
        const auto colour = enabled ? ink : ink.withAlpha (static_cast<juce::uint8> (89));
        const auto pi = juce::MathConstants<float>::pi;

        juce::Path half;
        // JUCE measures pie angles clockwise from the top, so pi to two pi is the left half. Dark
        // mode keeps it; light mode turns it by half a turn about the centre and so fills the
        // right half.
        half.addPieSegment (circle, pi, 2.0f * pi, 0.0f);
        if (! dark)
            half.applyTransform (juce::AffineTransform::rotation (pi, circle.getCentreX(), circle.getCentreY()));
        g.setColour (colour);
        g.fillPath (half);
        g.drawEllipse (circle, 1.5f);
    }

    void drawTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        if (area.isEmpty())
            return;
        const auto bold = europa (27.0f, true);
        const auto regular = europa (27.0f, false);
        // One baseline serves both weights. It is taken from the bold font's ascent and descent,
        // so the regular letters do not sit higher or lower than the bold ones.
        const auto baseline = static_cast<float> (area.getY())
                              + (static_cast<float> (area.getHeight()) - (bold.getAscent() + bold.getDescent())) / 2.0f + bold.getAscent();
        // The letters are placed one by one with no ellipsis, so a title wider than its area is
        // cut by the clip. The saved state lifts the clip again for the rest of paint().
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        g.setColour (ink);
        auto x = static_cast<float> (area.getX());
        for (int i = 0; i < text.length(); ++i)
        {
            const auto c = text[i];
            // A letter is bold when it opens the text or follows a space: "Mixer" gets a bold M
            // and regular letters after it.
            const bool wordStart = ! juce::CharacterFunctions::isWhitespace (c) && (i == 0 || text[i - 1] == ' ');
            const auto& font = wordStart ? bold : regular;
            const juce::String glyph = juce::String::charToString (c);
            g.setFont (font);
            g.drawSingleLineText (glyph, juce::roundToInt (x), juce::roundToInt (baseline));
            // The pen position stays fractional and is rounded just for drawing, so rounding
            // errors do not add up along the text.
            x += font.getStringWidthFloat (glyph);
        }
    }
} // namespace

MixerHeaderComponent::MixerHeaderComponent()
{
    addAndMakeVisible (helpToggle);
    closeButton = std::make_unique<CloseAffordanceComponent>();
    closeButton->setComponentID ("view.close");
    closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // onCloseClicked is looked up at the click, so it can be set or replaced after construction.
    closeButton->onClick = [this]
    {
        if (onCloseClicked)
            onCloseClicked();
    };
    addAndMakeVisible (*closeButton);
}

MixerHeaderComponent::~MixerHeaderComponent()
{
    closeButton.reset();
    // The toggle is a direct member and is destroyed after this body, so its view model is taken
    // away here first.
    helpToggle.setHelpModeViewModel (nullptr);
}

//==============================================================================
void MixerHeaderComponent::setAbState (const AbState& state)
{
    // The new state has to be in place before isItemEnabled() is asked about the cursor. No
    // comparison with the old state is made, so a call repaints the whole bar even if nothing
    // changed.
    abState = state;
    // The flags decide which items take a press, so the cursor over them may change.
    if (isMouseOver (true))
        setMouseCursor (isItemEnabled (itemAt (getMouseXYRelative())) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void MixerHeaderComponent::setBankLabel (const juce::String& label)
{
    if (label == bankLabel)
        return;
    bankLabel = label;
    repaint();
}

void MixerHeaderComponent::setLearnActive (bool active)
{
    if (active == learnActive)
        return;
    learnActive = active;
    repaint (itemBounds (midiLearn));
}

void MixerHeaderComponent::setDarkMode (bool dark)
{
    if (dark == darkMode)
        return;
    darkMode = dark;
    repaint (itemBounds (theme));
}

//==============================================================================
juce::Rectangle<int> MixerHeaderComponent::itemBounds (Item item) const
{
    const auto W = getWidth();
    const auto H = getHeight();
    if (W <= 0 || H <= 0)
        return {};

    // S is the side of the help and close squares, 8 less than the bar's height but at least 28: a
    // 44 pixel bar gives 36. In a bar lower than 28 the squares overhang it.
    const auto S = juce::jmax (H - 8, 28);
    const auto Y = (H - controlHeight) / 2;
    const auto inset = closeCornerInset (*this);
    // The right end is fixed first: close starts at R and help ends 8 pixels to its left. The
    // other items run from the left towards helpX.
    const auto R = W - inset - S;
    const auto helpX = R - S - 8;
    const auto titleW = juce::jmin (juce::jmax (R - 12, 0), 110);
    const auto bankX = titleW + 64;
    // The 472 is what the items after the name field take at full width, with their gaps up to the
    // help toggle, so the name field is the first of them to give way. With R = 900 and S = 36,
    // bankX is 174 and nameW is 900 - 294 - 36 - 472 = 98; the theme item then ends at 848, 8
    // pixels short of help at 856. A changed width or gap to the right of the name has to be
    // carried into this sum.
    const auto nameW = juce::jmin (juce::jmax (R - (bankX + 120) - S - 472, 0), 190);
    const auto loadX = bankX + 166 + nameW;
    const auto exportX = loadX + 204;
    // Once the name field is at zero, Export, MIDI Learn and theme take what is left in that
    // order, so theme shrinks first. With R = 780 and S = 36, help starts at 736, theme starts at
    // 720 and keeps 8 pixels.
    const auto exportW = juce::jmin (juce::jmax (helpX - exportX - 8, 0), 64);
    const auto learnX = exportX + 8 + exportW;
    const auto learnW = juce::jmin (juce::jmax (helpX - learnX - 8, 0), 96);
    const auto themeX = learnX + 8 + learnW;
    const auto themeW = juce::jmin (juce::jmax (helpX - themeX - 8, 0), 30);

    switch (item)
    {
        case title: return { 12, 0, titleW, H };
        case bank: return { bankX, Y, 58, controlHeight };
        case previousMix: return { bankX + 82, Y, 30, controlHeight };
        case mixNameField: return { bankX + 120, Y, nameW, controlHeight };
        case nextMix: return { bankX + 128 + nameW, Y, 30, controlHeight };
        case load: return { loadX, Y, 58, controlHeight };
        case ab: return { loadX + 66, Y, 58, controlHeight };
        case save: return { loadX + 132, Y, 64, controlHeight };
        case exportItem: return { exportX, Y, exportW, controlHeight };
        case midiLearn: return { learnX, Y, learnW, controlHeight };
        case theme: return { themeX, Y, themeW, controlHeight };
        case helpItem: return { helpX, (H - S) / 2, S, S };
        case closeItem: return { R, (H - S) / 2, S, S };
        case noItem: break;
    }
    return {};
}

MixerHeaderComponent::Item MixerHeaderComponent::itemAt (juce::Point<int> position) const
{
    // Close and help are tested first because the fixed-width items do not shrink and can reach
    // under them in a narrow bar. Collapsed items are skipped, and a position outside the items
    // gives noItem.
    static constexpr Item order[] { closeItem, helpItem, bank, previousMix, mixNameField, nextMix, load, ab, save, exportItem, midiLearn, theme, title };
    for (const auto item : order)
    {
        const auto area = itemBounds (item);
        if (! area.isEmpty() && area.contains (position))
            return item;
    }
    return noItem;
}

// mouseDown() calls the callbacks with no null test of its own and relies on the one made here; an
// empty std::function throws when called. A new item therefore needs its callback tested here.
// paint() repeats the mix-state conditions for its veils, so a changed rule has to be changed in
// both places.
bool MixerHeaderComponent::isItemEnabled (Item item) const
{
    const auto& s = abState;
    switch (item)
    {
        case bank: return onBankClicked != nullptr;
        case previousMix:
        // While abActive is set, stepping and loading are off, but the A/B item stays on so that
        // it can be pressed again.
        case nextMix: return s.hasMix && s.canStep && ! s.abActive && onMixStep != nullptr;
        case mixNameField: return s.hasMix && onMixNameClicked != nullptr;
        case load: return s.hasMix && ! s.abActive && onLoadClicked != nullptr;
        case ab: return s.hasMix && onAbClicked != nullptr;
        case save: return s.canSave && onSaveClicked != nullptr;
        case exportItem: return onExportClicked != nullptr;
        case midiLearn: return onMidiLearnClicked != nullptr;
        case theme: return onThemeClicked != nullptr;
        case closeItem: return onCloseClicked != nullptr;
        case title:
        case helpItem:
        case noItem: break;
    }
    return false;
}

//==============================================================================
void MixerHeaderComponent::resized()
{
    closeButton->setBounds (itemBounds (closeItem));
    helpToggle.setBounds (itemBounds (helpItem));
    // Passing false raises the button without moving the keyboard focus to it.
    closeButton->toFront (false);
}

void MixerHeaderComponent::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (isItemEnabled (itemAt (event.getPosition())) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MixerHeaderComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MixerHeaderComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto item = itemAt (event.getPosition());
    if (! isItemEnabled (item))
        return;
    switch (item)
    {
        case bank: onBankClicked(); break;
        // Both step buttons share onMixStep and are told apart by the sign.
        case previousMix: onMixStep (-1); break;
        case mixNameField: onMixNameClicked(); break;
        case nextMix: onMixStep (1); break;
        case load: onLoadClicked(); break;
        case ab: onAbClicked(); break;
        case save: onSaveClicked(); break;
        case exportItem: onExportClicked(); break;
        case midiLearn: onMidiLearnClicked(); break;
        case theme: onThemeClicked(); break;
        case closeItem: onCloseClicked(); break;
        case title:
        case helpItem:
        case noItem: break;
    }
}

void MixerHeaderComponent::paint (juce::Graphics& g)
{
    const auto& background = MachineAssets::headerFooterBg();
    if (MachineAssets::loaded() && background.isValid())
        g.setTiledImageFill (background, 0, 0, 1.0f);
    else
        g.setColour (flatBackground);
    g.fillRect (getLocalBounds());

    drawTitle (g, itemBounds (title), "Mixer");

    const auto bankArea = itemBounds (bank);
    if (! bankArea.isEmpty())
    {
        g.setColour (ink);
        g.setFont (europa (14.0f, false));
        // The caption is 38 pixels wide and starts 44 left of the field, which leaves a gap of 6:
        // with the field at 174 it runs from 130 to 168.
        g.drawText ("Bank", bankArea.getX() - 44, bankArea.getY(), 38, bankArea.getHeight(), juce::Justification::centredRight, false);
    }

    const auto& s = abState;
    const bool canStep = s.hasMix && s.canStep && ! s.abActive;
    drawField (g, bankArea, bankLabel, true);
    drawButton (g, itemBounds (previousMix), "<", canStep, false);
    // Without a mix, a mixName still in the state is not shown.
    drawField (g, itemBounds (mixNameField), s.hasMix ? s.mixName : juce::String ("No Mix"), s.hasMix);
    drawButton (g, itemBounds (nextMix), ">", canStep, false);
    drawButton (g, itemBounds (load), "Load", s.hasMix && ! s.abActive, false);
    drawButton (g, itemBounds (ab), s.abActive ? "B" : "A/B", s.hasMix, false);
    drawButton (g, itemBounds (save), "Save", s.canSave, false);
    drawButton (g, itemBounds (exportItem), "Export", onExportClicked != nullptr, false);
    drawButton (g, itemBounds (midiLearn), "MIDI Learn", onMidiLearnClicked != nullptr, learnActive);
    drawThemeIndicator (g, itemBounds (theme), darkMode, onThemeClicked != nullptr);
}

// Whether an item is enabled plays no part, so a veiled item can still be explained. The title,
// the help toggle, the close button and the gaps give an empty target. The rectangle returned is
// in the bar's own coordinates.
help::HelpTarget MixerHeaderComponent::helpTargetAt (juce::Point<int> position)
{
    const auto item = itemAt (position);
    const char* id = nullptr;
    switch (item)
    {
        case bank: id = "mixer.header.bank"; break;
        case previousMix: id = "mixer.header.mix-prev"; break;
        case mixNameField: id = "mixer.header.mix-name"; break;
        case nextMix: id = "mixer.header.mix-next"; break;
        case load: id = "mixer.header.load"; break;
        case ab: id = "mixer.header.ab"; break;
        case save: id = "mixer.header.save"; break;
        case exportItem: id = "mixer.header.export"; break;
        case midiLearn: id = "mixer.header.midi-learn"; break;
        case theme: id = "mixer.header.theme"; break;
        case title:
        case helpItem:
        case closeItem:
        case noItem: break;
    }
    if (id == nullptr)
        return {};
    return { id, itemBounds (item) };
}
} // namespace tulo
