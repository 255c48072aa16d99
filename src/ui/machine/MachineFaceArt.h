#pragma once

#include "ui/dialogs/LibraryImage.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
class CustomImageLibrary;
class SettingsStore;

/** The pictures and colours the settings choose for the machine: the background that covers
    the view, the face texture and the skin tints, with the copies kept so that an unchanged
    picture is not prepared again. Message thread. */
class MachineFaceArt final
{
public:
    /** Opens the background and texture libraries in their folders beside the settings. */
    explicit MachineFaceArt (SettingsStore& settings);
    ~MachineFaceArt();

    /** Gives every machine face of the process the skin colours the settings hold. */
    static void applyTints (SettingsStore& settings);

    /** Covers `view` with the chosen background, the stock picture unless another is chosen,
        over `fill` where the picture leaves any of it. */
    void paintBackground (juce::Graphics& g, const juce::Component& view, juce::Colour fill);
    /** Draws the chosen face texture into `bounds`; false where the faceplate paints its own. */
    bool drawTexture (juce::Graphics& g, juce::Rectangle<int> bounds);

    CustomImageLibrary& getBackgroundLibrary() noexcept { return *backgroundLibrary; }
    CustomImageLibrary& getTextureLibrary() noexcept { return *textureLibrary; }
    const ui::ScaledImageCache& getBackgroundImageCache() const noexcept { return backgroundImageCache; }
    const LibraryImageCache& getChromeImageCache() const noexcept { return chromeImageCache; }

private:
    SettingsStore& settings;
    std::unique_ptr<CustomImageLibrary> backgroundLibrary;
    std::unique_ptr<CustomImageLibrary> textureLibrary;
    LibraryImageCache chromeImageCache;
    ui::ScaledImageCache backgroundImageCache;
    juce::Rectangle<int> defaultBackgroundSize; // the stock background's, learnt from its first decode

    JUCE_DECLARE_NON_COPYABLE (MachineFaceArt)
};
} // namespace tulo
