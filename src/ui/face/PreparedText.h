#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::ui
{
/** One caption drawn as Graphics::drawText or drawFittedText would draw it, rendered once into
    a picture at the physical pixels it lands on and copied on every paint after, until its
    text, font, colour, area, justification or the display scale changes: an unchanged face
    lays out and rasterises none of its captions again. Message thread. */
class PreparedText
{
public:
    /** What g.drawText (text, area, justification, useEllipsesIfTooBig) draws in that font and
        colour. */
    void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area,
                   juce::Justification justification, bool useEllipsesIfTooBig = false);
    /** What g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale)
        draws in that font and colour. */
    void drawFittedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<int> area,
                         juce::Justification justification, int maximumLines, float minimumHorizontalScale);

    /** How many times the picture has been rendered. */
    int renderCount() const noexcept { return renders; }

private:
    struct Look
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<float> area;
        juce::Justification justification { 0 };
        int maximumLines = 0; // 0: one line, curtailed as drawText does
        bool useEllipses = false;
        float minimumHorizontalScale = 0.0f;
        float scale = 0.0f;

        bool operator== (const Look& other) const noexcept;
    };

    void draw (juce::Graphics& g, Look&& look);
    void render();

    Look drawn;
    juce::Image picture;
    juce::Rectangle<int> shownArea;
    juce::Point<int> pictureAt;
    int renders = 0;
};
} // namespace tulo::ui
