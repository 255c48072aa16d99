#include "ui/machine/MachineFaceArt.h"

#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "ui/face/ColourText.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/CustomImageLibrary.h"

#include <array>

namespace tulo
{
namespace
{
    /** The face colour slots the machine views of the process share: buttons, red buttons, pads. */
    constexpr std::array<const juce::Identifier*, 3> tintSettings { &ids::buttonColor, &ids::redButtonColor, &ids::padColor };
} // namespace

MachineFaceArt::MachineFaceArt (SettingsStore& store)
    : settings (store),
      backgroundLibrary (CustomImageLibrary::makeBackgroundLibrary (project::backgroundsFolder())),
      textureLibrary (CustomImageLibrary::makeTextureLibrary (project::texturesFolder()))
{
}

MachineFaceArt::~MachineFaceArt() = default;

void MachineFaceArt::applyTints (SettingsStore& settings)
{
    for (int slot = 0; slot < static_cast<int> (tintSettings.size()); ++slot)
        MachineAssets::setSkinColour (slot, parseColourText (settings.get (*tintSettings[static_cast<std::size_t> (slot)]).toString()));
}

void MachineFaceArt::paintBackground (juce::Graphics& g, const juce::Component& view, juce::Colour fill)
{
    const auto bounds = view.getLocalBounds();
    if (bounds.isEmpty())
    {
        g.fillAll (fill);
        return;
    }
    const auto w = static_cast<float> (bounds.getWidth());
    const auto h = static_cast<float> (bounds.getHeight());
    const auto covering = [w, h] (juce::Rectangle<int> size)
    {
        const auto k = juce::jmax (w / static_cast<float> (size.getWidth()), h / static_cast<float> (size.getHeight()));
        return juce::Rectangle<float> (size.getWidth() * k, size.getHeight() * k).withCentre ({ w / 2.0f, h / 2.0f });
    };
    const auto id = settings.get (ids::machineBackground).toString();
    const auto scale = ui::effectiveScaleFor (view);
    const auto picture = backgroundLibrary->showsDefaultFor (id) ? juce::Image() : backgroundLibrary->imageFor (id);
    // An unchanged opaque picture over the whole view hides the fill: it is not made at all.
    if (! (picture.isValid() && backgroundImageCache.coversWithoutPreparing (picture, covering (picture.getBounds()), bounds, scale)))
        g.fillAll (fill);
    if (backgroundLibrary->showsDefaultFor (id))
    {
        // The stock picture is decoded each time the copy drawn from it changes size, and not
        // kept: whole it holds several times the memory of the window it covers.
        juce::Image decoded;
        if (defaultBackgroundSize.isEmpty())
            defaultBackgroundSize = (decoded = backgroundLibrary->decodeDefaultImage()).getBounds();
        if (! defaultBackgroundSize.isEmpty())
            backgroundImageCache.drawVisiblePartMade (
                g, defaultBackgroundSize, [this, &decoded]
                { return decoded.isValid() ? decoded : backgroundLibrary->decodeDefaultImage(); },
                covering (defaultBackgroundSize), bounds, scale);
    }
    else if (picture.isValid())
        backgroundImageCache.drawVisiblePart (g, picture, covering (picture.getBounds()), bounds, scale);
}

bool MachineFaceArt::drawTexture (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    return drawLibraryImage (g, bounds, *textureLibrary, chromeImageCache, settings.get (ids::machineTexture).toString());
}
} // namespace tulo
