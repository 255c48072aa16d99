#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The question the waveform editor asks over its canvas before it deletes a pad or exports
    its chops to a bank: YES, NO and, for an export, the "Chops on same channel" tick. The
    editor places it over the canvas, paints it and hands it the pointer. Message thread. */
class WaveformConfirmOverlay
{
public:
    /** What a point of the overlay answers. */
    enum class Hit
    {
        none,
        yes,
        no,
        sameChannel
    };

    void openDeletePad (int pad) noexcept;
    /** Opens for the bank (0..3) with the tick cleared. */
    void openExport (int bank) noexcept;
    /** Closes without an answer. */
    void close() noexcept;

    bool isShowing() const noexcept { return showing; }
    bool deletesPad() const noexcept { return showing && deleting; }
    int getPad() const noexcept { return pad; }
    int getBank() const noexcept { return bank; }
    bool isSameChannelTicked() const noexcept { return sameChannel; }
    /** Only an open export question has the tick. */
    void toggleSameChannel() noexcept;

    /** Places the buttons about the canvas centre (editor coordinates). */
    void layout (juce::Rectangle<int> canvas);
    juce::Rectangle<int> getYesBounds() const noexcept { return yesBounds; }
    juce::Rectangle<int> getNoBounds() const noexcept { return noBounds; }
    juce::Rectangle<int> getSameChannelRowBounds() const noexcept { return sameChannelRowBounds; }

    Hit hitTest (juce::Point<int> p) const noexcept;
    /** True when what lies under the pointer changed. */
    bool setHover (Hit hit) noexcept;

    /** The veiled canvas, the panel with its title, the body text and the buttons. */
    void paint (juce::Graphics& g, juce::Rectangle<int> canvas, const juce::String& body) const;

private:
    void paintSameChannelRow (juce::Graphics& g) const;

    bool showing = false;
    bool deleting = false;
    int pad = -1;
    int bank = -1;
    bool sameChannel = false;
    Hit hovered = Hit::none;
    juce::Rectangle<int> yesBounds, noBounds, sameChannelRowBounds;
};
} // namespace tulo
