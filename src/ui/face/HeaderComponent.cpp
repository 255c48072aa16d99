/*
 * Lays out and paints the strip above the face in a wide and a narrow arrangement. The layout
 * flags and the presence of a menu handler decide which children show and where the logotype
 * starts, so their setters go through relayout(), which updates visibility, bounds and pixels
 * together. Painting runs left to right: cached background, logotype, then either the lamp
 * captions or the subtitle and readout, each part starting from the x where the previous one
 * ended. The readout is placed from the right-hand buttons instead and drops out when it would
 * reach the subtitle; helpTargetAt() repeats that test through meterBox().
 */
#include "ui/face/HeaderComponent.h"

#include "ui/face/assets/MachineAssets.h"

#include <utility>

namespace tulo
{
namespace
{
    const juce::Colour ink { 0xff33303b };
    const juce::Colour focusRing { 0xff2796dd };
    constexpr const char* subtitle = "12BIT SAMPLING PERCUSSION";
    constexpr const char* badgeText = "SP1200 MODE";
    // Shared by resized(), which places viewsButton after the logotype, and paint(), which draws
    // it; with different scales the button would no longer clear the text.
    constexpr float narrowLogoScale = 1.25f;

    // Divides each channel's distance from white by the divisor, so values above 1 lighten, and
    // keeps the alpha. For ink's red, 51, and a divisor of 1.12: 255 - 204 / 1.12 gives 73.
    juce::Colour lightened (juce::Colour colour, float divisor)
    {
        const auto channel = [divisor] (juce::uint8 c)
        { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f - (255.0f - (float) c) / divisor)); };
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
    }

    /** One run of the logotype, set at baseline 0 from x 0. */
    struct LogoRun
    {
        LogoRun (const juce::String& text, const juce::Font& font)
        {
            glyphs.addLineOfText (font, text, 0.0f, 0.0f);
            const auto box = glyphs.getBoundingBox (0, -1, true);
            left = box.getX();
            width = box.getWidth();
            juce::Path outline;
            glyphs.createPath (outline);
            // Measured from the drawn outline rather than the glyph box, as the box includes font
            // descent that the letters may not fill. Positive values lie below the baseline.
            lowest = outline.isEmpty() ? 0.0f : outline.getBounds().getBottom();
        }

        juce::GlyphArrangement glyphs;
        float left = 0.0f, width = 0.0f, lowest = 0.0f;
    };

    // Whitespace is left out of the box, so a space measures 0 and a caller that adds letter
    // spacing advances by that spacing alone.
    float glyphBoxWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, false).getWidth();
    }

    // The same image serves the normal, hovered and pressed states, told apart by opacity alone;
    // the transparent overlays add no tint. StoreButton uses the same 1.0, 0.8 and 0.6 for its
    // drawn icon.
    void prepareImageButton (juce::ImageButton& button, const juce::Image& image)
    {
        button.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 0.8f, juce::Colours::transparentBlack,
                          image, 0.6f, juce::Colours::transparentBlack);
    }
} // namespace

HeaderComponent::StoreButton::StoreButton() : juce::Button ("Store") {}

void HeaderComponent::StoreButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // All icon measures are fractions of the shorter side, so the bag keeps its proportions in a
    // button that isn't square. At 36 x 36 the body runs from x 5.4 to 30.6 and from y 12.24 to
    // 32.4.
    const auto m = juce::jmin (width, height);
    const auto alpha = down ? 0.6f : (highlighted ? 0.8f : 1.0f);
    const auto dark = juce::Colour (0xff3a3a3a).withAlpha (alpha);
    const auto light = juce::Colour (0xff9a9a9a).withAlpha (alpha);
    const auto cx = width / 2.0f;
    const auto top = height / 2.0f - 0.16f * m;
    const auto left = cx - 0.35f * m;

    juce::Path body;
    body.startNewSubPath (left + 0.04f * m, top);
    body.lineTo (left + 0.66f * m, top);
    body.lineTo (left + 0.7f * m, top + 0.56f * m);
    body.lineTo (left, top + 0.56f * m);
    body.closeSubPath();
    g.setColour (dark);
    g.fillPath (body.createPathWithRoundedCorners (0.06f * m));

    juce::Path handle;
    // Angles run clockwise from twelve o'clock, so -90 to +90 degrees is the upper half circle,
    // its ends resting on the body's top edge.
    handle.addCentredArc (cx, top, 0.17f * m, 0.17f * m, 0.0f, -juce::MathConstants<float>::halfPi,
                          juce::MathConstants<float>::halfPi, true);
    g.strokePath (handle, juce::PathStrokeType (0.075f * m, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (light);
    const auto dot = 0.045f * m;
    for (const auto side : { -1.0f, 1.0f })
        g.fillEllipse (cx + side * 0.17f * m - dot, top + 0.08f * m - dot, 2.0f * dot, 2.0f * dot);

    // The constructor lets this button take keyboard focus but not through a mouse click, so a
    // click alone doesn't bring up the ring.
    if (hasKeyboardFocus (false))
    {
        g.setColour (focusRing);
        g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 4.0f, 2.0f);
    }
}

HeaderComponent::ViewsButton::ViewsButton() : juce::Button ("Views") {}

void HeaderComponent::ViewsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto disc = down ? bounds.reduced (2.5f) : bounds.reduced (1.0f);
    g.setColour (highlighted && ! down ? lightened (ink, 1.12f) : ink);
    g.fillEllipse (disc);

    g.setColour (juce::Colour (0xffe9e8ee));
    const auto barWidth = disc.getWidth() * 0.44f;
    const auto barHeight = disc.getHeight() * 0.075f;
    // The centres are fractions of the disc's height, not the button's, so the bars shrink and
    // move with the disc while it is pressed.
    for (const auto centre : { 0.30f, 0.46f, 0.62f })
        g.fillRoundedRectangle (disc.getCentreX() - barWidth / 2.0f, disc.getY() + centre * disc.getHeight() - barHeight / 2.0f, barWidth,
                                barHeight, barHeight / 2.0f);
}

HeaderComponent::MenuButton::MenuButton() : juce::Button ("Menu") {}

void HeaderComponent::MenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto side = 0.76f * juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (bounds.getCentre()).translated (0.0f, down ? 1.0f : 0.0f);
    const auto thickness = juce::jmax (2.0f, 0.14f * side);
    // The cast selects the 0..255 overload of withAlpha(); the float one expects 0..1. 217 is
    // about 85 % opacity.
    g.setColour (highlighted ? ink : ink.withAlpha ((juce::uint8) 217));
    for (const auto y : { square.getY(), square.getCentreY() - thickness / 2.0f, square.getBottom() - thickness })
        g.fillRoundedRectangle (square.getX(), y, side, thickness, thickness / 2.0f);
}

HeaderComponent::HeaderComponent()
{
    setComponentID ("header");

    // The click handler refers to the callback member itself, not to a copy, so a callback
    // assigned after construction is the one that runs, and an empty one makes the click do
    // nothing. Children are added hidden.
    const auto setUp = [this] (juce::Button& button, const char* id, std::function<void()>& callback)
    {
        button.setComponentID (id);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.onClick = [&callback]
        {
            if (callback)
                callback();
        };
        addChildComponent (button);
    };
    setUp (settingsButton, "settingsButton", onSettings);
    setUp (storeButton, "storeButton", onStore);
    setUp (undoButton, "undoButton", onUndo);
    setUp (redoButton, "redoButton", onRedo);
    setUp (viewsButton, "viewsButton", onViews);
    setUp (menuButton, "menuButton", onMenu);

    helpButton.setMouseClickGrabsKeyboardFocus (false);
    helpButton.setTooltip ("Help");
    addChildComponent (helpButton);

    storeButton.setTitle ("Store");
    storeButton.setTooltip ("Store");
    storeButton.setWantsKeyboardFocus (true);
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");
    viewsButton.setTitle ("Views");
    menuButton.setTitle ("Menu");
    menuButton.setTooltip ("Menu");
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    prepareImageButton (settingsButton, MachineAssets::settings());
    prepareImageButton (undoButton, MachineAssets::waveIcon (MachineAssets::WaveIcon::undo));
    prepareImageButton (redoButton, MachineAssets::waveIcon (MachineAssets::WaveIcon::redo));

    // Has to exist before updateVisibility() runs at the end of the constructor, as that
    // dereferences the pointer.
    segSongButton = std::make_unique<ButtonComponent> (ButtonType::button);
    segSongButton->setComponentID ("button-header-seg-song");
    segSongButton->setMouseClickGrabsKeyboardFocus (false);
    segSongButton->onPress = [this]
    {
        if (onSegSong)
            onSegSong();
    };
    addChildComponent (*segSongButton);

    segLamp.setComponentID ("led-header-seg");
    songLamp.setComponentID ("led-header-song");
    segLamp.setLit (true);
    addChildComponent (segLamp);
    addChildComponent (songLamp);

    // updateVisibility() doesn't touch this button, so it is shown here and stays in both layouts.
    settingsButton.setVisible (true);
    updateVisibility();
}

HeaderComponent::~HeaderComponent() = default;

void HeaderComponent::forEachService (const ServiceVisitor& visit) const
{
    // False for "onStore" and true for any other name. Going through juce::String compares the
    // characters, not the pointers.
    const auto expectedService = [] (const char* name)
    { return juce::String (name) != "onStore"; };
    TULO_HEADER_SERVICES (TULO_VISIT_SERVICE)
}

// viewsButton and menuButton are never visible together, which lets resized() give them the same
// left edge in the wide layout. The narrow layout swaps store and help for the song/segment switch
// and its lamps.
void HeaderComponent::updateVisibility()
{
    viewsButton.setVisible (narrowLayout || viewsMode);
    menuButton.setVisible (! narrowLayout && ! viewsMode && onMenu != nullptr);
    storeButton.setVisible (! narrowLayout);
    helpButton.setVisible (! narrowLayout);
    segSongButton->setVisible (narrowLayout);
    segLamp.setVisible (narrowLayout);
    songLamp.setVisible (narrowLayout);
}

// The header's own size hasn't changed here, so JUCE wouldn't call resized() by itself. The
// repaint is needed because logotypeX() may have moved the painted text, which no child's bounds
// cover.
void HeaderComponent::relayout()
{
    updateVisibility();
    resized();
    repaint();
}

// Whether a handler is present matters as well as what it does: in the wide layout without views
// mode it shows menuButton and moves the logotype from x 32 to 52. An empty handler undoes both.
void HeaderComponent::setMenuHandler (std::function<void()> handler)
{
    onMenu = std::move (handler);
    relayout();
}

void HeaderComponent::setViewsMode (bool shouldUseViewsMode)
{
    if (viewsMode == shouldUseViewsMode)
        return;
    viewsMode = shouldUseViewsMode;
    relayout();
}

void HeaderComponent::setNarrowLayout (bool shouldBeNarrow)
{
    if (narrowLayout == shouldBeNarrow)
        return;
    narrowLayout = shouldBeNarrow;
    relayout();
}

// Exactly one of the two lamps is lit after this call; the constructor starts with the segment
// lamp.
void HeaderComponent::setSongModeLamps (bool song)
{
    songLamp.setLit (song);
    segLamp.setLit (! song);
}

void HeaderComponent::setRemReadout (const juce::String& text, juce::Colour colour, bool visible, float fraction)
{
    const auto steps = (float) fractionSteps;
    // Clamped to 0..1 and rounded to whole steps before the comparison, so a level that moves by
    // less than a step usually costs no repaint. The exact float comparison works because equal
    // steps give identical quotients.
    const auto stored = (float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, fraction) * steps) / steps;
    if (text == remText && colour == remColour && visible == remVisible && stored == remFraction)
        return;
    remText = text;
    remColour = colour;
    remVisible = visible;
    remFraction = stored;
    repaint();
}

void HeaderComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The part of size that fits between x and the right edge. For x 14 and size 36, a width of 40
    // leaves 26, and a width of 10 leaves 0 rather than a negative size.
    const auto fitted = [w] (int x, int size)
    { return juce::jlimit (0, size, w - x); };

    if (narrowLayout)
    {
        // A null Graphics only measures. The logotype is painted from x 12, so the 26 added below
        // leaves a gap of 14 before the button.
        const auto logoWidth = juce::roundToInt (drawLogotype (nullptr, 0.0f, narrowLogoScale));
        const auto viewsX = logoWidth + 26;
        viewsButton.setBounds (viewsX, h / 2 - 21, fitted (viewsX, 42), 42);

        // From the right, within x 12 .. w - 10: settings, room for "SONG", the song lamp, the
        // song/segment switch and the segment lamp.
        const auto clampX = [] (int x)
        { return juce::jmax (12, x); };
        // At w = 390 this gives settings 336, song lamp 264, switch 218 and segment lamp 200. The
        // 52 reserved for "SONG" matches the box that paint() draws it in. Clamping comes after
        // the whole chain, so one clamped control doesn't shift the others.
        const auto settingsX = w - 10 - 44;
        const auto songLampX = settingsX - 8 - 52 - 12;
        const auto switchX = songLampX - 6 - 40;
        const auto segLampX = switchX - 6 - 12;
        settingsButton.setBounds (clampX (settingsX), (h - 44) / 2, 44, 44);
        songLamp.setBounds (clampX (songLampX), (h - 12) / 2, 12, 12);
        segSongButton->setBounds (clampX (switchX), (h - 38) / 2, 40, 38);
        segLamp.setBounds (clampX (segLampX), (h - 12) / 2, 12, 12);
        return;
    }

    menuButton.setBounds (14, (h - 26) / 2, fitted (14, 26), 26);
    viewsButton.setBounds (14, (h - 36) / 2, fitted (14, 36), 36);
    auto x = w - 8;
    for (auto* button : { static_cast<juce::Component*> (&settingsButton), static_cast<juce::Component*> (&storeButton),
                          static_cast<juce::Component*> (&helpButton) })
    {
        x -= 36;
        // When x goes negative the left edge stops at 0 and the width shrinks, so the right edge
        // stays put: x = -10 gives a width of 26, and x = -36 or less gives 0.
        button->setBounds (juce::jmax (0, x), (h - 36) / 2, juce::jmax (0, juce::jmin (36, x + 36)), 36);
        x -= 8;
    }
}

// Beside a button the logotype starts 12 px after it: 14 + 36 + 12 = 62 for viewsButton, 14 + 26 +
// 12 = 52 for menuButton. Changing those bounds in resized() means changing these numbers.
int HeaderComponent::logotypeX() const noexcept
{
    if (narrowLayout)
        return 12;
    if (viewsMode)
        return 62;
    return onMenu != nullptr ? 52 : 32;
}

// Returns the x after the last run, and draws only when g is given, so measuring and painting
// share one calculation and can't drift apart.
float HeaderComponent::drawLogotype (juce::Graphics* g, float x, float scale) const
{
    const auto outer = MachineAssets::kirtBoldFont (30.0f * scale);
    const auto middle = MachineAssets::bebasFont (37.92f * scale);
    const LogoRun runs[] = { { "T", outer }, { "ul", middle }, { "o", outer } };

    // Every run stands on the middle run's foot line.
    const auto foot = (float) getHeight() - middle.getDescent() + runs[1].lowest;
    if (g != nullptr)
        g->setColour (juce::Colour (0xc233303b));
    for (const auto& run : runs)
    {
        // Subtracting left puts the run's box exactly at x, and subtracting lowest puts its lowest
        // ink on the foot line, whatever the font size. For the middle run this comes out as its
        // plain baseline, the height minus the descent.
        if (g != nullptr)
            run.glyphs.draw (*g, juce::AffineTransform::translation (x - run.left, foot - run.lowest));
        x += run.width;
    }
    return x;
}

// Letters are placed one by one to get the wide spacing. The returned x includes the 9.6 after the
// last letter.
float HeaderComponent::drawSubtitle (juce::Graphics& g, float x) const
{
    const auto font = MachineAssets::europaBoldFont (12.0f);
    g.setFont (font);
    g.setColour (juce::Colour (0xff454a5e));
    const auto text = juce::String (subtitle);
    for (int i = 0; i < text.length(); ++i)
    {
        const auto letter = text.substring (i, i + 1);
        const auto width = glyphBoxWidth (font, letter);
        g.drawText (letter, juce::Rectangle<float> (x, -4.0f, width, (float) getHeight() - 4.0f), juce::Justification::centredBottom,
                    false);
        x += width + 9.6f;
    }
    return x;
}

float HeaderComponent::subtitleEndX() const
{
    const auto font = MachineAssets::europaBoldFont (12.0f);
    auto x = drawLogotype (nullptr, (float) logotypeX(), 1.0f) + 22.4f;
    const auto text = juce::String (subtitle);
    for (int i = 0; i < text.length(); ++i)
        x += glyphBoxWidth (font, text.substring (i, i + 1)) + 9.6f;
    return x;
}

juce::Rectangle<float> HeaderComponent::meterBoxForAnchor() const
{
    // Buttons are placed from the right in the order settings, store, help, so the first visible
    // one in the reverse order is the leftmost, and the meter ends 8 px before it.
    const auto& anchor = helpButton.isVisible()    ? static_cast<const juce::Component&> (helpButton)
                         : storeButton.isVisible() ? static_cast<const juce::Component&> (storeButton)
                                                   : static_cast<const juce::Component&> (settingsButton);
    return { (float) (anchor.getX() - 8 - meterWidth), (float) getHeight() / 2.0f - 12.0f, (float) meterWidth, 24.0f };
}

float HeaderComponent::readoutBadgeX (juce::Rectangle<float> meter) const
{
    // 22 px on the left for the status dot and 9 px on the right of the text; drawReadout() takes
    // the same 31 off again to get the text box.
    const auto badgeWidth = MachineAssets::europaBoldFont (12.0f).getStringWidthFloat (badgeText) + 22.0f + 9.0f;
    return meter.getX() - 8.0f - badgeWidth;
}

// Empty whenever the readout isn't painted: narrow layout, hidden, no text, or no room. The room
// test is the exact opposite of the early return in drawReadout(), so change both together.
juce::Rectangle<float> HeaderComponent::meterBox() const
{
    if (narrowLayout || ! remVisible || remText.isEmpty())
        return {};
    const auto meter = meterBoxForAnchor();
    return readoutBadgeX (meter) > subtitleEndX() + 8.0f ? meter : juce::Rectangle<float>();
}

void HeaderComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto rx = juce::jmin (w / 2.0f, 16.0f);
    const auto ry = juce::jmin (h / 2.0f, 16.0f);
    juce::Path outline;
    outline.startNewSubPath (0.0f, ry);
    outline.cubicTo (0.0f, 0.45f * ry, 0.45f * rx, 0.0f, rx, 0.0f);
    outline.lineTo (w - rx, 0.0f);
    outline.cubicTo (w - 0.45f * rx, 0.0f, w, 0.45f * ry, w, ry);
    outline.lineTo (w, h);
    outline.lineTo (0.0f, h);
    outline.closeSubPath();
    const auto& texture = MachineAssets::headerFooterBg();
    // The stored pointer is only compared, never dereferenced. It is updated on each paint, so the
    // cache is cleared once per texture change.
    if (std::exchange (backingTexture, texture.getPixelData()) != texture.getPixelData())
        backing = {};
    backing.render (g, getWidth(), getHeight(), 0, ui::ShadowCache::packShadowKey (getWidth(), getHeight(), 0, 0, texture.isValid() ? 1 : 0),
                    [&] (juce::Graphics& bg)
                    {
                        bg.reduceClipRegion (outline);
                        if (texture.isValid())
                            bg.setTiledImageFill (texture, 0, 0, 1.0f);
                        else
                            bg.setColour (juce::Colour (0xff2a2a2a));
                        bg.fillPath (outline);
                    });

    const auto logoEnd = drawLogotype (&g, (float) logotypeX(), narrowLayout ? narrowLogoScale : 1.0f);

    if (narrowLayout)
    {
        g.setColour (juce::Colour (0xff222222));
        g.setFont (MachineAssets::kirtBoldFont (19.0f));
        const auto seg = segLamp.getBounds();
        // The 40 px box ends 4 px before the lamp and is centred on it vertically; right alignment
        // keeps the text against the lamp.
        g.drawText ("SEG", juce::Rectangle<int> (seg.getX() - 44, seg.getY() + (seg.getHeight() - 24) / 2, 40, 24),
                    juce::Justification::centredRight, false);
        g.drawText ("SONG", juce::Rectangle<int> (songLamp.getRight() + 4, getHeight() / 2 - 12, 52, 24), juce::Justification::centredLeft,
                    false);
        return;
    }

    const auto subtitleEnd = drawSubtitle (g, logoEnd + 22.4f);
    if (remVisible && remText.isNotEmpty())
        drawReadout (g, subtitleEnd);
}

void HeaderComponent::drawReadout (juce::Graphics& g, float subtitleEnd) const
{
    const auto meter = meterBoxForAnchor();
    const auto badgeFont = MachineAssets::europaBoldFont (12.0f);
    const auto badgeX = readoutBadgeX (meter);
    if (badgeX <= subtitleEnd + 8.0f)
        return; // no room between the subtitle and the buttons: the whole group stays out
    const auto badgeWidth = meter.getX() - 8.0f - badgeX;
    const auto y = meter.getY();

    g.setColour (ink);
    g.fillRoundedRectangle (badgeX, y, badgeWidth, 24.0f, 12.0f);
    g.setColour (remColour.withAlpha ((juce::uint8) 0x59));
    // The halo and the dot share a centre 12.5 px from the badge's left edge and 12 px down, so
    // their offsets and sizes must change together.
    g.fillEllipse (badgeX + 7.0f, y + 6.5f, 11.0f, 11.0f);
    g.setColour (remColour);
    g.fillEllipse (badgeX + 9.0f, y + 8.5f, 7.0f, 7.0f);
    g.setColour (juce::Colour (0xffe9e8ee));
    g.setFont (badgeFont);
    g.drawText (badgeText, juce::Rectangle<float> (badgeX + 22.0f, y, badgeWidth - 31.0f, 24.0f), juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0x3d33303b));
    g.fillRoundedRectangle (meter, 5.0f);
    if (remFraction > 0.0f)
    {
        // Above 97 % the fill reaches the meter's rounded right corners and has to round its own;
        // below that its right edge is square. The minimum of 10 px leaves room for the 5 px
        // corners.
        const auto full = remFraction > 0.97f;
        juce::Path fill;
        fill.addRoundedRectangle (meter.getX(), y, juce::jmax (remFraction * (float) meterWidth, 10.0f), 24.0f, 5.0f, 5.0f, true, full, true,
                                  full);
        g.setColour (remColour.withAlpha ((juce::uint8) 217));
        g.fillPath (fill);
        g.setColour (lightened (remColour, 7.0f / 5.0f));
        // Marks the true level, without the fill's minimum width: a level worth 4 px has a 10 px
        // fill but its line ends at 4.
        g.fillRect (meter.getX() + remFraction * (float) meterWidth - 1.5f, y + 1.5f, 1.5f, 21.0f);
    }
    g.setColour (juce::Colour (0x5a33303b));
    // The half-pixel inset centres the 1 px line on whole pixels, keeping it sharp at 100 % scale.
    // Drawn after the fill so the border stays visible over it.
    g.drawRoundedRectangle (meter.getX() + 0.5f, y + 0.5f, (float) meterWidth - 1.0f, 23.0f, 5.0f, 1.0f);

    g.setColour (ink);
    g.setFont (MachineAssets::europaBoldFont (13.5f));
    g.drawText (remText, meter, juce::Justification::centred, false);
}

help::HelpTarget HeaderComponent::helpTargetAt (juce::Point<int> position)
{
    // A readout left out for want of room offers no help either: the bubble would point at
    // nothing.
    const auto meter = meterBox();
    if (meter.isEmpty())
        return {};
    // A negative trim widens the area 130 px to the left, towards the badge, while the right edge
    // stays. The widened area is both the hit test and the target handed back.
    const auto area = meter.toNearestInt().withTrimmedLeft (-130);
    if (! area.contains (position))
        return {};
    return { "header.rem", area };
}
} // namespace tulo
