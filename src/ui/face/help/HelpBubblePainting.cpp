/*
 * Turns a bubble's geometry and words into pixels, and measures the words beforehand. bodyHeightAt
 * and drawBubbleText both go through layoutBody, so the height measured for a text matches what is
 * drawn as long as both use the same width and fonts. drawBubbleFrame gets its outline from
 * buildBubblePath and uses that one path for shadow, fill and stroke. No state is kept between
 * calls.
 */
#include "ui/face/help/HelpBubblePainting.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo::help::bubble
{
// The face is picked on each call, so a height measured before the assets load can differ from one
// measured afterwards.
juce::Font titleFont()
{
    return MachineAssets::loaded() ? MachineAssets::europaBoldFont (18.0f) : juce::Font (18.0f, juce::Font::bold);
}

juce::Font bodyFont()
{
    return MachineAssets::loaded() ? MachineAssets::europaFont (16.0f) : juce::Font (16.0f, juce::Font::plain);
}

juce::TextLayout layoutBody (const juce::String& text, float width)
{
    juce::AttributedString attributed;
    attributed.setText (text);
    attributed.setFont (bodyFont());
    attributed.setColour (bodyColour);
    attributed.setLineSpacing (4.0f);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);

    juce::TextLayout layout;
    // The huge height leaves the width as the only limit, so getHeight() later gives the full
    // wrapped height of the text.
    layout.createLayout (attributed, width, 10000000.0f);
    return layout;
}

int bodyHeightAt (const juce::String& text, float width)
{
    // Rounded up so that the last line keeps its fraction of a pixel: 40.2 becomes 41.
    return static_cast<int> (std::ceil (layoutBody (text, width).getHeight()));
}

juce::Path buildBubblePath (const HelpBubbleOverlay::BubbleGeometry& geometry)
{
    const auto r = geometry.rect.toFloat();
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Capped at half of each side so that opposite corners never overlap: a rect 10 wide gets a
    // radius of 5.
    const auto radius = juce::jmin (8.0f, w / 2.0f, h / 2.0f);
    constexpr float halfArrow = 8.0f;
    const auto tip = geometry.tip.toFloat();
    // Keeps the arrow's base on the straight part of the edge. With x = 0, w = 100 and radius 8
    // the range is 16 to 84, so a tip at 95 gives ax = 84 and a slanted arrow. The inner jmax
    // keeps the upper limit from dropping below the lower one, which jlimit requires: at w = 20
    // both are 16.
    const auto ax = juce::jlimit (x + radius + halfArrow, juce::jmax (x + radius + halfArrow, x + w - radius - halfArrow), tip.x);
    const auto ay = juce::jlimit (y + radius + halfArrow, juce::jmax (y + radius + halfArrow, y + h - radius - halfArrow), tip.y);
    // Sides as the path uses them: 0 bottom edge, 1 top, 2 right, 3 left.
    const auto arrowOn = [&geometry] (int side)
    { return geometry.placed && geometry.side == side; };
    constexpr auto quarter = juce::MathConstants<float>::halfPi;

    juce::Path p;
    // The outline runs clockwise from the end of the top left corner. Each arrow therefore lists
    // its base points in walking order, which is why the bottom and left edges begin with the plus
    // side.
    p.startNewSubPath (x + radius, y);
    if (arrowOn (1))
    {
        p.lineTo (ax - halfArrow, y);
        p.lineTo (tip);
        p.lineTo (ax + halfArrow, y);
    }
    p.lineTo (x + w - radius, y);
    // JUCE measures arc angles clockwise from twelve o'clock, so this corner spans 0 to a quarter
    // turn and each later corner starts where the previous one ended.
    p.addCentredArc (x + w - radius, y + radius, radius, radius, 0.0f, 0.0f, quarter);
    if (arrowOn (2))
    {
        p.lineTo (x + w, ay - halfArrow);
        p.lineTo (tip);
        p.lineTo (x + w, ay + halfArrow);
    }
    p.lineTo (x + w, y + h - radius);
    p.addCentredArc (x + w - radius, y + h - radius, radius, radius, 0.0f, quarter, 2.0f * quarter);
    if (arrowOn (0))
    {
        p.lineTo (ax + halfArrow, y + h);
        p.lineTo (tip);
        p.lineTo (ax - halfArrow, y + h);
    }
    p.lineTo (x + radius, y + h);
    p.addCentredArc (x + radius, y + h - radius, radius, radius, 0.0f, 2.0f * quarter, 3.0f * quarter);
    if (arrowOn (3))
    {
        p.lineTo (x, ay + halfArrow);
        p.lineTo (tip);
        p.lineTo (x, ay - halfArrow);
    }
    p.lineTo (x, y + radius);
    p.addCentredArc (x + radius, y + radius, radius, radius, 0.0f, 3.0f * quarter, 4.0f * quarter);
    p.closeSubPath();
    return p;
}

void drawBubbleFrame (juce::Graphics& g, const HelpBubbleOverlay::BubbleGeometry& geometry)
{
    // Order matters: the fill hides all of the shadow except what sticks out 2 pixels lower, and
    // the stroke comes last because it straddles the edge and the fill would cover its inner half.
    const auto path = buildBubblePath (geometry);
    g.setColour (shadowColour);
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (fillColour);
    g.fillPath (path);
    g.setColour (accentColour);
    g.strokePath (path, juce::PathStrokeType (1.2f));
}

void drawBubbleText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& body)
{
    const auto font = titleFont();
    // Title, gap and body share the height in that order, so none of them goes negative. With a
    // title 18 high, an area of 100 leaves 5 for the gap and 77 for the body; an area of 20 leaves
    // a gap of 2 and a body of 0.
    const auto titleHeight = juce::jmin (area.getHeight(), static_cast<int> (std::ceil (font.getHeight())));
    g.setColour (titleColour);
    g.setFont (font);
    g.drawText (title, area.getX(), area.getY(), area.getWidth(), titleHeight, juce::Justification::centredLeft, true);

    const auto gap = juce::jmin (5, area.getHeight() - titleHeight);
    const auto layout = layoutBody (body, static_cast<float> (area.getWidth()));
    layout.draw (g, juce::Rectangle<int> (area.getX(), area.getY() + titleHeight + gap, area.getWidth(), area.getHeight() - titleHeight - gap).toFloat());
}
} // namespace tulo::help::bubble
