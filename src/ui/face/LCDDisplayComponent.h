#pragma once

#include "ui/face/ServiceMember.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

/** The machine's backlit 4 × 20 character LCD: a passive display that its owner writes lines,
    characters, bar levels, a cursor and a strip of pixel columns into, drawn over the glass
    artwork recoloured for the chosen backlight hue, saturation, glare and negative mode.
    Message thread only. */
class LCDDisplayComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int lineCount = 4;
    static constexpr int columnCount = 20;

    LCDDisplayComponent();
    ~LCDDisplayComponent() override;

    std::function<void()> onClick;

    /** Alignment 0 left, 1 centre, 2 right; keeps the first 20 characters. */
    void setLine (int line, const juce::String& text, int alignment);
    void clear();
    void setCharacter (int column, int line, juce::juce_wchar codePoint);
    /** Level 1..8 a lower block of that many eighths, 9 or more a full block, 0 or less a space. */
    void setBarCharacter (int column, int line, int level);
    /** One byte per pixel column (8 per cell) on line 3 from the start column: 0 nothing, 2 a full
        bar, anything else a baseline. A start above 19 or no bytes removes the strip. */
    void setPixelStrip (int startColumn, std::vector<std::uint8_t> bytes);
    void clearOverlay();
    void setCursorPosition (int column, int line);
    void setCursorVisible (bool visible);
    void repaintCursorCell (int line);

    void setGlareProvider (std::function<bool()> provider);
    void setHueProvider (std::function<float()> provider);
    void setSaturationProvider (std::function<float()> provider);
    void setTextColourProvider (std::function<juce::Colour()> provider);
    void setInvertProvider (std::function<bool()> provider);
    /** The five look providers, by name. */
    void forEachService (const tulo::ServiceVisitor& visit) const;

    juce::Rectangle<float> glassBounds() const;

    static bool isSpecialGlyph (juce::juce_wchar codePoint) noexcept;

    juce::juce_wchar cell (int column, int line) const noexcept;
    bool hasPixelStrip() const noexcept { return stripLine >= 0; }
    /** The strip's first column and its pixel values, as last set. */
    int pixelStripStart() const noexcept { return stripStart; }
    const std::vector<std::uint8_t>& pixelStrip() const noexcept { return stripColumns; }
    bool cursorShown() const noexcept { return cursorVisible && blinkPhase; }
    /** Repaints asked for so far: the writers compare before they store and repaint. */
    int repaintCount() const noexcept { return repaints; }
    /** The glass picture the last paint drew: the artwork itself at the default look. */
    const juce::Image& lastBackground() const noexcept { return lastDrawnBackground; }
    int backgroundTintCount() const noexcept { return tints; }
    /** Milliseconds per cursor blink phase, 0 while the cursor is hidden. */
    int cursorBlinkInterval() const noexcept { return getTimerInterval(); }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseUp (const juce::MouseEvent& event) override;

private:
    struct Geometry
    {
        juce::Rectangle<float> glass, text;
        float lineHeight = 0.0f;
    };

    using Line = std::array<juce::juce_wchar, columnCount>;

    void timerCallback() override;
    Geometry geometry() const;
    void repaintAll();
    void repaintLineBand (int line);
    void removeStrip();
    void drawStartupPicture();
    const juce::Image* tintedBackground (bool glare, bool invert, float hue, float saturation);
    void drawGlass (juce::Graphics& g, const juce::Image& glass);

    std::array<Line, lineCount> cells {};
    juce::Colour backlightColour { 0xff459a90 };
    juce::Colour defaultTextColour { 0xff020202 };

    std::function<bool()> glareProvider;
    std::function<float()> hueProvider;
    std::function<float()> saturationProvider;
    std::function<juce::Colour()> textColourProvider;
    std::function<bool()> invertProvider;

    juce::Image tintedGlass;
    bool tintValid = false, tintGlare = true, tintInvert = false;
    float tintHue = 0.338f, tintSaturation = 1.0f;
    // The glass at the size it is drawn, made again only when the size or the look changes:
    // a plain copy per paint instead of a resampling one.
    juce::Image scaledGlass, scaledFrom;

    int stripLine = -1;
    int stripStart = 0;
    std::vector<std::uint8_t> stripColumns;

    int cursorColumn = 0, cursorLine = 0;
    bool cursorVisible = false, blinkPhase = false;

    int repaints = 0, tints = 0;
    juce::Image lastDrawnBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCDDisplayComponent)
};
