#pragma once

#include "ui/face/SectionTitle.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tulo
{
/** Asks where a pad's sound comes from: the sample library, files on the device or the photos
    app, one large row each with an icon, a bold name and a line of description. A row is
    chosen by pressing and releasing on it. A hidden child covering its owner, in the manner of
    the confirm dialog, with a close cross. Message thread. */
class LoadSoundSourceDialog final : public juce::Component
{
public:
    enum class Source
    {
        library = 0,
        files = 1,
        photos = 2
    };
    static constexpr int sourceCount = 3;

    LoadSoundSourceDialog();

    /** Run with the chosen source after the dialog hid itself; may be empty. */
    std::function<void (Source)> onSourceChosen;

    void show();
    void choose (Source source);
    /** Hides without telling the owner. */
    void dismiss();
    /** Which sources have a row; all do at construction. */
    void setOffered (Source source, bool offered);

    static juce::String nameOf (Source source);
    static juce::String descriptionOf (Source source);

    const SectionTitle& getTitle() const noexcept { return title; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    juce::Rectangle<int> getRowBounds (Source source) const noexcept { return rowBounds[static_cast<size_t> (source)]; }
    /** The source's picture, decoded on the first ask. */
    const juce::Image& getIcon (Source source) const;
    int getPressedRow() const noexcept { return pressedRow; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** The first row holding the point, −1 for none. */
    int rowAt (juce::Point<int> point) const;

    SectionTitle title { "Load Sound" };
    // Decoded on first use: a dialog made with the machine view may never be shown.
    mutable std::array<juce::Image, sourceCount> icons;
    std::array<ui::ScaledImageCache, sourceCount> iconCaches;
    juce::Rectangle<int> boxBounds, closeBounds;
    std::array<juce::Rectangle<int>, sourceCount> rowBounds;
    std::array<bool, sourceCount> offered { true, true, true };
    int pressedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSoundSourceDialog)
};
} // namespace tulo
