#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The small dark badge naming a control's computer key while the pointer rests on it. The
    owner sets style, key code and enabled, calls onMouseEnter and paint, and on mouse exit
    hides it. Message thread. */
struct ShortcutHintBadge
{
    /** The process-wide switch mirroring the machine setting showShortcutHints; off at start. */
    static void setHintsShown (bool shown) noexcept;
    static bool areHintsShown() noexcept;

    /** True when the badge became visible, so the owner repaints. Touches never show it. */
    bool onMouseEnter (const juce::MouseEvent& event);

    /** Paints the badge, when visible, centred on the area (style 0) or in its bottom-right
        corner. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** The font height for a control area: 0.30 (centred) or 0.17 (corner) of its shorter side,
        kept within 7..13 so a badge stays legible on small keys and modest on large pads. */
    float fontHeightFor (juce::Rectangle<float> area) const noexcept;

    int style = 0;
    int keyCode = -1;
    bool enabled = false;
    juce::String text;
    bool visible = false;
};
} // namespace tulo
