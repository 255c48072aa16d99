/*
 * Keeps a grid of character cells and paints it as a tinted LCD, with a pixel strip over the last
 * row and a blinking cursor. Setters change the cells or the strip and ask for a repaint; the
 * strip and the text beneath it exclude each other, so writing into its columns removes it and
 * setting it blanks them. Paint asks the optional providers for the look, fetches a background
 * that is recoloured and rescaled only when needed, then draws text, block glyphs, strip and
 * cursor in that order. Geometry is worked out afresh from the component's size, so nothing has to
 * be updated on a resize.
 */
#include "LCDDisplayComponent.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>

namespace
{
constexpr juce::juce_wchar space = 32;
constexpr juce::juce_wchar fullBlock = 0x2588;
constexpr float defaultHue = 0.338f;
constexpr float defaultSaturation = 1.0f;

bool nearlyEqual (float a, float b)
{
    // Tolerates float noise from the providers, which would otherwise force a new tint.
    return std::abs (a - b) < 0.0001f;
}

juce::Colour inverted (juce::Colour c)
{
    return juce::Colour (static_cast<juce::uint8> (255 - c.getRed()), static_cast<juce::uint8> (255 - c.getGreen()),
                         static_cast<juce::uint8> (255 - c.getBlue()), c.getAlpha());
}

juce::Colour mapChannels (juce::Colour c, float (*map) (float))
{
    // The map works on 0 to 255 and must stay in that range, as its result is cast straight to a
    // byte. Alpha passes through unchanged.
    const auto channel = [map] (juce::uint8 v)
    { return static_cast<juce::uint8> (map (static_cast<float> (v))); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

int nearest (float value)
{
    return juce::roundToInt (value);
}
} // namespace

LCDDisplayComponent::LCDDisplayComponent()
{
    setComponentID ("lcd-display");
    for (auto& line : cells)
        line.fill (space);
    drawStartupPicture();
}

LCDDisplayComponent::~LCDDisplayComponent()
{
    stopTimer();
}

void LCDDisplayComponent::drawStartupPicture()
{
    // Writes the cells directly, with no bounds check and no repaint, so the positions below must
    // lie inside the grid.
    const auto put = [this] (int line, int column, juce::juce_wchar c)
    { cells[static_cast<std::size_t> (line)][static_cast<std::size_t> (column)] = c; };
    const juce::String tune ("TUNE"), arrows ("<  >");
    for (int i = 0; i < 4; ++i)
    {
        put (0, i, tune[i]);
        put (1, i, arrows[i]);
    }

    // The block characters from 0x2581 to 0x2588 fill one to eight eighths of a cell from the
    // bottom. These partial blocks stand on full ones in the row below, making bars up to two rows
    // tall.
    const juce::juce_wchar topLevels[] = { 0x2583, 0x2582, 0x2586, 0x2581, 0x2587, 0x2585 };
    for (int i = 0; i < 6; ++i)
    {
        put (0, 9 + 2 * i, topLevels[i]);
        put (1, 9 + 2 * i, fullBlock);
    }
    put (1, 7, 0x2584);
    put (2, 5, 0x2581);
    for (int column = 7; column < columnCount; column += 2)
        put (2, column, fullBlock);
    for (int column = 5; column < columnCount; column += 2)
        put (3, column, fullBlock);
}

juce::juce_wchar LCDDisplayComponent::cell (int column, int line) const noexcept
{
    if (column < 0 || column >= columnCount || line < 0 || line >= lineCount)
        return space;
    return cells[static_cast<std::size_t> (line)][static_cast<std::size_t> (column)];
}

bool LCDDisplayComponent::isSpecialGlyph (juce::juce_wchar codePoint) noexcept
{
    // The eight lower blocks and the eighth note, which paint draws from the second font.
    return (codePoint >= 0x2581 && codePoint <= 0x2588) || codePoint == 0x266a;
}

void LCDDisplayComponent::repaintAll()
{
    ++repaints;
    repaint();
}

void LCDDisplayComponent::repaintLineBand (int line)
{
    const auto geo = geometry();
    // Spans the glass, not just the text, with a pixel to spare above and below for edges that
    // rounding moves.
    const juce::Rectangle<float> band (geo.glass.getX(), geo.text.getY() + static_cast<float> (line) * geo.lineHeight - 1.0f,
                                       geo.glass.getWidth(), geo.lineHeight + 2.0f);
    ++repaints;
    repaint (band.getSmallestIntegerContainer());
}

void LCDDisplayComponent::removeStrip()
{
    if (stripLine < 0)
        return;

    // Kept before the reset, since the band to repaint depends on it; -1 stands for no strip.
    const auto line = stripLine;
    stripLine = -1;
    stripStart = 0;
    stripColumns.clear();
    repaintLineBand (line);
}

void LCDDisplayComponent::setLine (int line, const juce::String& text, int alignment)
{
    if (line < 0 || line >= lineCount)
        return;

    // Done even when the text turns out unchanged, because the strip would still cover it.
    if (stripLine == line)
        removeStrip();

    const auto kept = text.substring (0, columnCount);
    const auto n = kept.length();
    // Alignment 1 centres, 2 sets right and other values set left. Five characters in a row of 20
    // start at column 7, 15 or 0. The text has been cut to the row, so the offset cannot be
    // negative.
    const auto offset = alignment == 1 ? (columnCount - n) / 2 : alignment == 2 ? columnCount - n
                                                                                : 0;

    // Built as a full row, so leftovers of a longer earlier text become spaces and one comparison
    // decides whether to repaint.
    Line next;
    next.fill (space);
    for (int k = 0; k < n; ++k)
        next[static_cast<std::size_t> (offset + k)] = kept[k];

    auto& stored = cells[static_cast<std::size_t> (line)];
    if (next != stored)
    {
        stored = next;
        repaintAll();
    }
}

void LCDDisplayComponent::clear()
{
    removeStrip();

    bool changed = false;
    for (auto& line : cells)
    {
        for (auto& c : line)
        {
            changed = changed || c != space;
            c = space;
        }
    }
    if (changed)
        repaintAll();
}

void LCDDisplayComponent::setCharacter (int column, int line, juce::juce_wchar codePoint)
{
    if (column < 0 || column >= columnCount || line < 0 || line >= lineCount)
        return;

    // Columns left of the strip can change without disturbing it; a write at or beyond its start
    // drops all of it.
    if (stripLine == line && column >= stripStart)
        removeStrip();

    auto& c = cells[static_cast<std::size_t> (line)][static_cast<std::size_t> (column)];
    if (c != codePoint)
    {
        c = codePoint;
        repaintAll();
    }
}

void LCDDisplayComponent::setBarCharacter (int column, int line, int level)
{
    // Level 3 gives 0x2583 and level 8 the full block. Higher levels stay full, and zero or less
    // gives a space.
    const auto codePoint = level >= 9 ? fullBlock : level >= 1 ? static_cast<juce::juce_wchar> (0x2580 + level)
                                                               : space;
    setCharacter (column, line, codePoint);
}

void LCDDisplayComponent::setPixelStrip (int startColumn, std::vector<std::uint8_t> bytes)
{
    // No bytes, or a start beyond the last column, means no strip; the text cells are then left as
    // they are.
    if (startColumn > columnCount - 1 || bytes.empty())
    {
        removeStrip();
        return;
    }

    startColumn = juce::jmax (0, startColumn);
    constexpr int stripRow = lineCount - 1;
    bool changed = false;
    for (int column = startColumn; column < columnCount; ++column)
    {
        // Text under the strip is blanked, not saved, so removing the strip later leaves spaces
        // there.
        auto& c = cells[stripRow][static_cast<std::size_t> (column)];
        changed = changed || c != space;
        c = space;
    }

    // Sending the same strip again costs no repaint, unless text had to be blanked for it.
    if (! changed && stripLine == stripRow && stripStart == startColumn && stripColumns == bytes)
        return;

    const auto previousLine = stripLine;
    stripLine = stripRow;
    stripStart = startColumn;
    stripColumns = std::move (bytes);
    if (previousLine >= 0 && previousLine != stripRow)
        repaintLineBand (previousLine);
    repaintLineBand (stripRow);
}

void LCDDisplayComponent::clearOverlay()
{
    removeStrip();
}

void LCDDisplayComponent::setCursorPosition (int column, int line)
{
    cursorColumn = juce::jlimit (0, columnCount - 1, column);
    cursorLine = juce::jlimit (0, lineCount - 1, line);
    repaintAll();
}

void LCDDisplayComponent::setCursorVisible (bool visible)
{
    // Repeated calls must not restart the timer, or frequent ones would hold up the blinking.
    if (visible == cursorVisible)
        return;

    cursorVisible = visible;
    if (visible)
    {
        // Starts in the lit phase so the cursor shows at once; it then changes every 500 ms, a
        // full blink per second.
        blinkPhase = true;
        startTimer (500);
    }
    else
    {
        stopTimer();
        blinkPhase = false;
    }
    repaintAll();
}

void LCDDisplayComponent::timerCallback()
{
    blinkPhase = ! blinkPhase;
    repaintAll();
}

void LCDDisplayComponent::repaintCursorCell (int line)
{
    repaintLineBand (line);
}

void LCDDisplayComponent::forEachService (const tulo::ServiceVisitor& visit) const
{
    // Reports which providers are set. An unset one is allowed: paint uses its default instead.
    visit ({ "glareProvider", static_cast<bool> (glareProvider) });
    visit ({ "invertProvider", static_cast<bool> (invertProvider) });
    visit ({ "hueProvider", static_cast<bool> (hueProvider) });
    visit ({ "saturationProvider", static_cast<bool> (saturationProvider) });
    visit ({ "textColourProvider", static_cast<bool> (textColourProvider) });
}

void LCDDisplayComponent::setGlareProvider (std::function<bool()> provider)
{
    // Paint calls the provider each time, so a change in what it returns shows at the next
    // repaint. An empty function brings back the default; the other provider setters work the same
    // way.
    glareProvider = std::move (provider);
    repaintAll();
}

void LCDDisplayComponent::setHueProvider (std::function<float()> provider)
{
    hueProvider = std::move (provider);
    repaintAll();
}

void LCDDisplayComponent::setSaturationProvider (std::function<float()> provider)
{
    saturationProvider = std::move (provider);
    repaintAll();
}

void LCDDisplayComponent::setTextColourProvider (std::function<juce::Colour()> provider)
{
    textColourProvider = std::move (provider);
    repaintAll();
}

void LCDDisplayComponent::setInvertProvider (std::function<bool()> provider)
{
    invertProvider = std::move (provider);
    repaintAll();
}

LCDDisplayComponent::Geometry LCDDisplayComponent::geometry() const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    Geometry geo;
    // The frame's borders are fractions of the size, while the text insets are fixed pixels. At
    // 400 by 200 the glass is 361.6 by 142.8 at (19.6, 28.2), and the text starts at (28.6, 34.2)
    // with rows 32.7 high. The limits at zero keep a tiny component from getting negative sizes.
    geo.glass = { 0.049f * w, 0.141f * h, w - 0.049f * w - 0.047f * w, h - 0.141f * h - 0.145f * h };
    geo.text = { geo.glass.getX() + 9.0f, geo.glass.getY() + 6.0f, juce::jmax (geo.glass.getWidth() - 9.0f, 0.0f),
                 juce::jmax (juce::jmax (geo.glass.getHeight() - 6.0f, 0.0f) - 6.0f, 0.0f) };
    geo.lineHeight = geo.text.getHeight() / 4.0f;
    return geo;
}

juce::Rectangle<float> LCDDisplayComponent::glassBounds() const
{
    return geometry().glass;
}

void LCDDisplayComponent::drawGlass (juce::Graphics& g, const juce::Image& glass)
{
    // Scales to physical pixels, so the prepared copy is sharp on a dense display: 400 by 200 at
    // scale 1.5 becomes 600 by 300.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (static_cast<float> (getWidth()) * scale);
    const auto height = juce::roundToInt (static_cast<float> (getHeight()) * scale);
    if (width <= 0 || height <= 0 || scale <= 0.0f)
        return;
    // Images compare by shared pixel data, not by content. Holding scaledFrom keeps that data
    // alive, so a new background cannot be mistaken for the old one.
    if (scaledFrom != glass || scaledGlass.getWidth() != width || scaledGlass.getHeight() != height)
    {
        scaledGlass = glass.rescaled (width, height, juce::Graphics::highResamplingQuality);
        scaledFrom = glass;
    }
    tulo::ui::drawPreparedImage (g, scaledGlass, getLocalBounds().toFloat());
}

// Returns null when there is no art to draw. Otherwise the pointer refers to an asset or to
// tintedGlass, whose image is replaced when a different look is tinted.
const juce::Image* LCDDisplayComponent::tintedBackground (bool glare, bool invert, float hue, float saturation)
{
    if (! MachineAssets::loaded())
        return nullptr;

    const auto& source = glare ? (invert ? MachineAssets::realisticLcdInverted() : MachineAssets::realisticLcd())
                               : (invert ? MachineAssets::realisticLcdNoReflectionInverted() : MachineAssets::realisticLcdNoReflection());
    if (source.isNull())
        return nullptr;

    const auto defaultColours = nearlyEqual (hue, defaultHue) && nearlyEqual (saturation, defaultSaturation);
    // The art is used untouched only for the default look; inversion takes the pixel loop even in
    // default colours.
    if (defaultColours && ! invert)
        return &source;

    // One look is remembered, so switching back and forth between two recolours each time.
    if (tintValid && tintGlare == glare && tintInvert == invert && nearlyEqual (tintHue, hue) && nearlyEqual (tintSaturation, saturation))
        return &tintedGlass;

    // Recoloured once per change of look, never per paint.
    auto copy = source.convertedToFormat (juce::Image::ARGB).createCopy();
    {
        const juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < copy.getHeight(); ++y)
        {
            for (int x = 0; x < copy.getWidth(); ++x)
            {
                auto c = pixels.getPixelColour (x, y);
                if (! defaultColours)
                {
                    // The hue is shifted by its distance from the default. A pixel at 0.2 with hue
                    // 0.1 lands at -0.038; fmod keeps the sign, so adding 1 wraps it to 0.962.
                    auto rotated = std::fmod (c.getHue() + (hue - defaultHue), 1.0f);
                    if (rotated < 0.0f)
                        rotated += 1.0f;
                    c = c.withHue (rotated);
                    // Scaled rather than set, so grey pixels stay grey.
                    c = c.withSaturation (juce::jmin (1.0f, c.getSaturation() * saturation));
                }
                if (invert)
                    c = inverted (c);
                pixels.setPixelColour (x, y, c);
            }
        }
    }

    tintedGlass = copy;
    tintValid = true;
    tintGlare = glare;
    tintInvert = invert;
    tintHue = hue;
    tintSaturation = saturation;
    ++tints;
    return &tintedGlass;
}

void LCDDisplayComponent::paint (juce::Graphics& g)
{
    const auto glare = glareProvider ? glareProvider() : true;
    const auto invert = invertProvider ? invertProvider() : false;
    const auto saturation = saturationProvider ? saturationProvider() : defaultSaturation;
    const auto hue = hueProvider ? hueProvider() : defaultHue;
    const auto geo = geometry();
    const auto bounds = getLocalBounds().toFloat();

    if (const auto* glass = tintedBackground (glare, invert, hue, saturation))
    {
        // Keeps a reference to the image drawn, not a copy of its pixels; the fallback below
        // clears it.
        lastDrawnBackground = *glass;
        drawGlass (g, *glass);
    }
    else
    {
        lastDrawnBackground = {};
        if (MachineAssets::loaded() && MachineAssets::display().isValid())
            g.drawImage (MachineAssets::display(), bounds, juce::RectanglePlacement::stretchToFit);
        g.setColour (invert ? inverted (backlightColour) : backlightColour);
        g.fillRect (geo.glass);
    }

    const auto lineHeight = geo.lineHeight;
    const auto fontHeight = 0.8f * lineHeight;
    const auto lcdFont = MachineAssets::lcdFont (fontHeight);
    const auto glyphFont = MachineAssets::unsciiFont (fontHeight);
    // Glyphs, strip and cursor are placed by this width while each row is drawn as one string, so
    // they line up only if the font advances every character as far as W.
    const auto cellWidth = lcdFont.getStringWidthFloat ("W");

    const auto baseText = textColourProvider ? textColourProvider() : defaultTextColour;
    const auto text = invert ? inverted (baseText) : baseText;
    // Block glyphs and strip are darker than the text: a channel of 200 becomes 142. Inversion
    // comes afterwards and turns that into 113; the other order would give another colour.
    auto glyph = mapChannels (baseText, [] (float c)
                              { return std::trunc (c * 0.71428573f); });
    if (invert)
        glyph = inverted (glyph);

    const auto setTextFill = [&]
    {
        if (glare)
        {
            // Moves each channel about a quarter of the way to white, 100 becoming 140. The sheen
            // peaks a fifth of the way from the top left corner and returns to the text colour.
            auto lighter = mapChannels (baseText, [] (float c)
                                        { return std::trunc (255.0f - (255.0f - c) * 0.7407407f); });
            if (invert)
                lighter = inverted (lighter);
            juce::ColourGradient sheen (text, geo.text.getTopLeft(), text, geo.text.getBottomRight(), false);
            sheen.addColour (0.2, lighter);
            g.setGradientFill (sheen);
        }
        else
        {
            g.setColour (text);
        }
    };

    setTextFill();
    for (int i = 0; i < lineCount; ++i)
    {
        const auto y = geo.text.getY() + static_cast<float> (i) * lineHeight;
        const auto& line = cells[static_cast<std::size_t> (i)];

        juce::String plain;
        bool hasSpecial = false;
        for (const auto c : line)
        {
            const auto special = isSpecialGlyph (c);
            hasSpecial = hasSpecial || special;
            // A space holds the place of a special glyph, so the characters after it keep their
            // columns.
            plain += juce::String::charToString (special ? space : c);
        }

        g.setFont (lcdFont);
        g.drawText (plain, juce::Rectangle<int> (static_cast<int> (geo.text.getX()), static_cast<int> (y), static_cast<int> (geo.text.getWidth()), static_cast<int> (lineHeight)),
                    juce::Justification::topLeft, false);

        if (! hasSpecial)
            continue;

        g.setColour (glyph);
        g.setFont (glyphFont);
        for (int column = 0; column < columnCount; ++column)
        {
            const auto c = line[static_cast<std::size_t> (column)];
            if (! isSpecialGlyph (c))
                continue;

            const auto x = static_cast<int> (geo.text.getX() + static_cast<float> (column) * cellWidth);
            // Bars are clipped to three quarters of a cell, leaving a gap between neighbours; the
            // note keeps the whole cell. For a cell of 16 that is 12 and 16 pixels. The text box
            // is two cells wide so that a wide glyph still fits, and the clip decides what shows.
            const auto clipWidth = static_cast<int> (std::ceil (c == 0x266a ? cellWidth : 0.75f * cellWidth));
            // Clips intersect, so without restoring the state after each glyph the next one would
            // be clipped away.
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (x, static_cast<int> (y), clipWidth, static_cast<int> (lineHeight));
            g.drawText (juce::String::charToString (c), juce::Rectangle<int> (x, static_cast<int> (y), static_cast<int> (std::ceil (2.0f * cellWidth)), static_cast<int> (lineHeight)),
                        juce::Justification::topLeft, false);
        }
        // The glyphs changed the colour, which the next row's text would otherwise inherit.
        setTextFill();
    }

    if (stripLine >= 0 && ! stripColumns.empty())
    {
        // A cell holds eight strip columns. The first limit keeps 160 of them within the glass,
        // the second keeps them no wider than the text cells.
        const auto columnWidth = juce::jmin ((geo.glass.getWidth() - 18.0f) / 160.0f, cellWidth / 8.0f);
        const auto lcdPixel = fontHeight / 8.0f;
        const auto glyphHeight = 5.0f * lcdPixel;
        // With rows 32.7 high and the text at 34.2, the strip in the fourth row runs from 140 to
        // 156, and its baseline, at least one pixel thick, starts at 153.
        const auto top = nearest (geo.text.getY() + static_cast<float> (stripLine) * lineHeight + (lineHeight - glyphHeight) / 2.0f);
        const auto bottom = nearest (static_cast<float> (top) + glyphHeight);
        const auto baselineTop = bottom - juce::jmax (nearest (lcdPixel), 1);
        const auto left = static_cast<float> (stripStart) * 8.0f * columnWidth + geo.text.getX();
        // Bytes past the right edge are ignored: a start at column 5 of 20 leaves room for 120.
        const auto count = static_cast<int> (juce::jmin (stripColumns.size(), static_cast<std::size_t> ((columnCount - stripStart) * 8)));

        g.setColour (glyph);
        for (int i = 0; i < count;)
        {
            const auto value = stripColumns[static_cast<std::size_t> (i)];
            // Equal neighbours merge into one rectangle: 2, 2, 0, 1 gives runs 0 to 2, 2 to 3 and
            // 3 to 4. A run's end and the next one's start round from the same product, so they
            // meet without gap or overlap.
            auto j = i + 1;
            while (j < count && stripColumns[static_cast<std::size_t> (j)] == value)
                ++j;
            if (value != 0)
            {
                const auto x0 = nearest (static_cast<float> (i) * columnWidth + left);
                const auto x1 = nearest (static_cast<float> (j) * columnWidth + left);
                // A 2 fills the full height, other non-zero values draw just the baseline, and 0
                // draws nothing.
                const auto runTop = value == 2 ? top : baselineTop;
                g.fillRect (x0, runTop, x1 - x0, bottom - runTop);
            }
            i = j;
        }
    }

    if (cursorVisible && blinkPhase)
    {
        // An underline at the foot of the cell, kept at least two pixels high so it stays visible
        // on a small display.
        const auto barHeight = juce::jmax (0.15f * lineHeight, 2.0f);
        g.setColour (text);
        g.fillRect (static_cast<float> (cursorColumn) * cellWidth + geo.text.getX(),
                    static_cast<float> (cursorLine + 1) * lineHeight + geo.text.getY() - barHeight, std::ceil (cellWidth), barHeight);
    }
}

void LCDDisplayComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // A press dragged off the display and released outside does not count as a click.
    if (p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight() && onClick)
        onClick();
}
