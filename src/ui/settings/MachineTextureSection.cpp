/*
 * Shows the machine with its chosen texture and lets the user tune a custom one. The build takes a
 * snapshot of the machine, makes the preview and the controls, and then has the picker build its
 * rows. A change the picker reports goes through syncTextureControls, which loads the library's
 * values into the controls and shows or hides them; an edit goes the other way, through
 * applyTextureControls into the library. The texture id lives in the settings and the tuning
 * values in the library, so this class keeps neither. Snapshot refreshes are posted and merged by
 * one pending flag.
 */
#include "ui/settings/MachineTextureSection.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/dialogs/LibraryImage.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/AppearanceStack.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/ImagePickerSection.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"

namespace tulo
{
namespace
{
    constexpr int snapshotWidth = 640;

    /** The machine's picture drawn over a texture, so the texture shows on its face. */
    class MachineTexturePreview final : public juce::Component
    {
    public:
        // Keeps a pointer to the library and calls idProvider at each paint, so a newly chosen
        // texture shows after a plain repaint; the library must outlive the component.
        MachineTexturePreview (MachineChromeSnapshot shot, CustomImageLibrary& textureLibrary, std::function<juce::String()> idProvider)
            : snapshot (std::move (shot)), library (&textureLibrary), textureIdProvider (std::move (idProvider))
        {
        }

        void setSnapshot (MachineChromeSnapshot shot)
        {
            snapshot = std::move (shot);
            repaint();
        }

        void paint (juce::Graphics& g) override
        {
            // An empty snapshot falls back to a 1000 by 620 machine, and an empty face to the
            // whole machine, so the divisions below never see a zero.
            const auto machine = snapshot.machineBounds.getWidth() >= 1 && snapshot.machineBounds.getHeight() >= 1 ? snapshot.machineBounds : juce::Rectangle<int> (0, 0, 1000, 620);
            const auto face = snapshot.faceBounds.getWidth() >= 1 && snapshot.faceBounds.getHeight() >= 1 ? snapshot.faceBounds : machine;
            // The smaller ratio keeps the whole machine in view: 387 by 240 pixels for a 1000 by
            // 620 machine gives min (0.3871, 0.387) = 0.387.
            const auto s = juce::jmin (getHeight() / static_cast<float> (machine.getHeight()), getWidth() / static_cast<float> (machine.getWidth()));
            // Written as a negation so that a NaN is turned away too, along with a component of no
            // size.
            if (! (s > 0.0f))
                return;

            g.fillAll (juce::Colour (settingsColours::background));
            {
                const juce::Graphics::ScopedSaveState saved (g);
                // From here on drawing uses the machine's own coordinates: with the machine at
                // (20, 10) and s at 0.5, a face corner at (60, 50) lands on (20, 20). The saved
                // state ends with this block, since the picture below is placed in component
                // pixels.
                g.addTransform (juce::AffineTransform::translation (static_cast<float> (-machine.getX()), static_cast<float> (-machine.getY())).scaled (s));
                g.reduceClipRegion (face);
                // The library's texture is tried first; when nothing was drawn, the texture from
                // MachineAssets is tiled from the face's corner, and plain grey stands in when
                // that is not available.
                const auto drawn = library != nullptr && textureIdProvider && drawLibraryImage (g, face, *library, renderCache, textureIdProvider());
                if (! drawn)
                {
                    if (MachineAssets::loaded() && MachineAssets::bgTexture().isValid())
                    {
                        g.setTiledImageFill (MachineAssets::bgTexture(), face.getX(), face.getY(), 1.0f);
                        g.fillRect (face);
                    }
                    else
                    {
                        g.setColour (juce::Colour (0xff3a3a3a));
                        g.fillRect (face);
                    }
                }
            }
            if (snapshot.image.isValid())
                g.drawImage (snapshot.image, juce::Rectangle<float> (0.0f, 0.0f, machine.getWidth() * s, machine.getHeight() * s), juce::RectanglePlacement::stretchToFit);
            g.setColour (juce::Colour (settingsColours::button));
            g.drawRect (getLocalBounds(), 1);
        }

    private:
        MachineChromeSnapshot snapshot;
        CustomImageLibrary* library = nullptr;
        std::function<juce::String()> textureIdProvider;
        LibraryImageCache renderCache;
    };
} // namespace

MachineTextureSection::MachineTextureSection (SettingsPageHost& owner, ImagePickerSection& texturePicker) : host (owner), picker (texturePicker) {}

MachineTextureSection::~MachineTextureSection() = default;

juce::String MachineTextureSection::currentTextureId() const
{
    auto* library = picker.getLibrary();
    return library != nullptr ? library->resolveId (host.settings().get (ids::machineTexture).toString()) : juce::String ("stock");
}

// The fit box also tells whether the section was built: applyTextureControls relies on this check
// before it touches the library or any control.
bool MachineTextureSection::isCustomTextureSelected() const
{
    auto* library = picker.getLibrary();
    return library != nullptr && textureFitBox != nullptr && currentTextureId() != library->defaultId();
}

// Values during a drag go to the library without being persisted, and the end of the drag persists
// the last one. A change outside a drag is persisted at once.
std::unique_ptr<juce::Slider> MachineTextureSection::makeTextureSlider (const juce::String& helpId, const juce::String& title, double doubleClickValue)
{
    auto slider = appearance::makeSlider (100.0, 1.0);
    slider->setDoubleClickReturnValue (true, doubleClickValue);
    slider->setTitle (title);
    slider->setComponentID (helpId);
    slider->onDragStart = [this]
    { textureSliderDragging = true; };
    slider->onDragEnd = [this]
    {
        textureSliderDragging = false;
        applyTextureControls (true);
    };
    slider->onValueChange = [this]
    { applyTextureControls (! textureSliderDragging); };
    host.content().addAndMakeVisible (*slider);
    return slider;
}

// Meant to run once per object: the labels are appended, and layout places the controls only when
// there are exactly four.
void MachineTextureSection::buildTextureSection()
{
    auto* library = picker.getLibrary();
    if (library == nullptr)
        return;
    const auto& provider = host.hooks().machineSnapshotProvider;
    if (provider)
        textureSnapshot = provider (snapshotWidth);

    auto& content = host.content();
    auto& settings = host.settings();
    texturePreview = std::make_unique<MachineTexturePreview> (textureSnapshot, *library, [&settings]
                                                              { return settings.get (ids::machineTexture).toString(); });
    texturePreview->setComponentID ("settings.appearance.texture-preview");
    content.addAndMakeVisible (*texturePreview);

    // The array takes ownership. The order of the calls matters, as layout picks the labels by
    // index: Fit 0, Textured 1, Brightness 2, Blur 3.
    const auto addLabel = [this, &content] (const juce::String& text, const juce::String& helpId)
    { textureRowLabels.add (appearance::makeRowLabel (content, text, helpId).release()); };

    addLabel ("Fit", "settings.appearance.texture-fit");
    textureFitBox = std::make_unique<juce::ComboBox>();
    textureFitBox->addItem ("Cover", 1);
    textureFitBox->addItem ("Tile", 2);
    textureFitBox->setTitle ("Fit");
    textureFitBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (settingsColours::background));
    textureFitBox->setComponentID ("settings.appearance.texture-fit");
    textureFitBox->onChange = [this]
    { applyTextureControls (true); };
    content.addAndMakeVisible (*textureFitBox);

    addLabel ("Textured", "settings.appearance.texture-textured");
    texturedToggle = std::make_unique<juce::ToggleButton>();
    texturedToggle->setTitle ("Textured");
    texturedToggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
    texturedToggle->setComponentID ("settings.appearance.texture-textured");
    texturedToggle->onClick = [this]
    { applyTextureControls (true); };
    content.addAndMakeVisible (*texturedToggle);

    addLabel ("Brightness", "settings.appearance.texture-brightness");
    textureBrightnessSlider = makeTextureSlider ("settings.appearance.texture-brightness", "Brightness", 100.0);
    addLabel ("Blur", "settings.appearance.texture-blur");
    textureBlurSlider = makeTextureSlider ("settings.appearance.texture-blur", "Blur", 0.0);

    // Hidden until the picker's rows say which texture is chosen.
    for (juce::Component* c : { static_cast<juce::Component*> (textureFitBox.get()), static_cast<juce::Component*> (texturedToggle.get()),
                                static_cast<juce::Component*> (textureBrightnessSlider.get()), static_cast<juce::Component*> (textureBlurSlider.get()) })
        c->setVisible (false);
    for (auto* label : textureRowLabels)
        label->setVisible (false);

    // Set before the picker builds its rows, so that a change reported during that build already
    // reaches the controls.
    picker.setOnChanged ([this]
                         { syncTextureControls(); });
    picker.buildImagePickerSection ("Machine Texture");
}

// Reads the four controls into one TextureSettings and hands it to the library. Without `persist`
// just the preview is repainted, which keeps a drag light; with it the machine is repainted too
// and a failed write is reported.
void MachineTextureSection::applyTextureControls (bool persist)
{
    if (! isCustomTextureSelected())
        return;
    TextureSettings chosen;
    chosen.fit = textureFitBox->getSelectedId() == 2 ? 1 : 0;
    chosen.textured = texturedToggle->getToggleState();
    // The sliders work in percent and the library in fractions: 75 becomes 0.75.
    chosen.brightness = static_cast<float> (textureBrightnessSlider->getValue() / 100.0);
    chosen.blur = static_cast<float> (textureBlurSlider->getValue() / 100.0);
    const auto stored = picker.getLibrary()->setTextureSettings (currentTextureId(), chosen, persist);
    if (texturePreview != nullptr)
        texturePreview->repaint();
    if (! persist)
        return;
    host.repaintMachine();
    // The values stay in memory and on the machine; the user must hear they were not kept.
    if (! stored)
        host.showNotice ("Couldn't Save Texture", "Could not update the textures index.");
}

void MachineTextureSection::syncTextureControls()
{
    auto* library = picker.getLibrary();
    if (textureFitBox == nullptr || library == nullptr)
        return;
    const auto custom = isCustomTextureSelected();
    const auto values = library->textureSettingsFor (currentTextureId());
    // No notifications here: each would run applyTextureControls and write the values just read
    // back to the library, partly from controls not yet updated.
    textureFitBox->setSelectedId (values.fit == 1 ? 2 : 1, juce::dontSendNotification);
    texturedToggle->setToggleState (values.textured, juce::dontSendNotification);
    textureBrightnessSlider->setValue (values.brightness * 100.0, juce::dontSendNotification);
    textureBlurSlider->setValue (values.blur * 100.0, juce::dontSendNotification);
    for (juce::Component* c : { static_cast<juce::Component*> (textureFitBox.get()), static_cast<juce::Component*> (texturedToggle.get()),
                                static_cast<juce::Component*> (textureBrightnessSlider.get()), static_cast<juce::Component*> (textureBlurSlider.get()) })
        c->setVisible (custom);
    for (auto* label : textureRowLabels)
        label->setVisible (custom);
    // A drag cut short by the switch would otherwise leave the flag set, and later changes would
    // not be persisted.
    textureSliderDragging = false;
    if (texturePreview != nullptr)
        texturePreview->repaint();
    host.relayout();
}

void MachineTextureSection::refreshTexturePreviewSnapshot()
{
    // Cleared before the early return; left set, it would block every later
    // scheduleSnapshotRefresh.
    snapshotRefreshPending = false;
    const auto& provider = host.hooks().machineSnapshotProvider;
    if (texturePreview == nullptr || ! provider)
        return;
    textureSnapshot = provider (snapshotWidth);
    if (auto* preview = dynamic_cast<MachineTexturePreview*> (texturePreview.get()))
        preview->setSnapshot (textureSnapshot);
}

void MachineTextureSection::scheduleSnapshotRefresh()
{
    if (snapshotRefreshPending || texturePreview == nullptr || ! host.hooks().machineSnapshotProvider)
        return;
    snapshotRefreshPending = true;
    // The section can be gone by the time the message runs, hence the weak reference.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<MachineTextureSection> (this)]
                                     {
                                         if (auto* section = weak.get())
                                             section->refreshTexturePreviewSnapshot(); });
}

// Example with the fallback aspect 0.62: a width of 300 gives 300 by 186; a width of 640 would be
// 397 high, so the height is held at 240 and the width becomes about 387.
juce::Rectangle<int> MachineTextureSection::texturePreviewSize (int width) const
{
    using appearance::nearest;
    const auto& bounds = textureSnapshot.machineBounds;
    const auto a = bounds.getWidth() > 0 && bounds.getHeight() > 0 ? bounds.getHeight() / static_cast<double> (bounds.getWidth()) : 0.62;
    const auto w1 = juce::jmax (width, 1);
    const auto h1 = nearest (w1 * a);
    if (h1 <= 240)
        return { 0, 0, w1, h1 };
    return { 0, 0, juce::jmax (nearest (240.0 / a), 1), 240 };
}

bool MachineTextureSection::areControlsShown() const
{
    return textureFitBox != nullptr && textureFitBox->isVisible();
}

void MachineTextureSection::layout (AppearanceStack& stack)
{
    if (picker.getHeader() == nullptr)
        return;
    picker.layoutHeading (stack);
    if (texturePreview != nullptr)
    {
        const auto size = texturePreviewSize (stack.controlWidth());
        stack.place (texturePreview.get(), size.getHeight(), size.getWidth());
        stack.gap (14);
    }
    if (areControlsShown() && textureRowLabels.size() == 4)
    {
        const auto u = stack.controlWidth();
        stack.place (textureRowLabels[0], 20, stack.fullWidth());
        stack.place (textureFitBox.get(), 28, juce::jmin (u, 150));
        stack.gap (10);
        stack.toggleRow (texturedToggle.get(), textureRowLabels[1]);
        stack.labelledControl (textureRowLabels[2], textureBrightnessSlider.get());
        stack.labelledControl (textureRowLabels[3], textureBlurSlider.get());
    }
    picker.layoutRows (stack);
}

int MachineTextureSection::contentHeight (int controlWidth) const
{
    if (picker.getHeader() == nullptr)
        return 0;
    auto height = picker.contentHeight();
    if (texturePreview != nullptr)
        height += texturePreviewSize (controlWidth).getHeight() + 14;
    // One fixed figure covers the four control rows, so a change to their heights or gaps in
    // layout needs one here as well.
    if (areControlsShown())
        height += 214;
    return height;
}
} // namespace tulo
