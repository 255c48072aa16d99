/*
 * Runs the image pickers for the background and the machine texture, and the controls that adjust
 * a custom texture. A picker section ties an image library to a settings key; its rows are rebuilt
 * after an import or a delete, while a selection only moves the mark. An import goes from the file
 * chooser through a size and format check to the naming dialog, and its bytes wait in
 * pendingImageData until a name is committed. Texture adjustments go to the library under the
 * chosen image's id, and the picker's onChanged hook brings the controls back in line with the
 * choice.
 */
#include "ui/settings/SettingsView.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/dialogs/LibraryImage.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/CustomImageLibrary.h"

namespace tulo
{
namespace
{
    /** One entry of an image picker: its thumbnail and name, and a delete cross on the user's
        own images. */
    class BackgroundRow final : public juce::Component, public help::HelpTargetProvider
    {
    public:
        BackgroundRow (juce::String rowId, juce::String rowName, bool custom, juce::Image rowThumbnail, juce::String helpIdOfDelete)
            : id (std::move (rowId)), name (std::move (rowName)), isCustom (custom), thumbnail (std::move (rowThumbnail)), deleteHelpId (std::move (helpIdOfDelete))
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            setTitle (name);
        }

        std::function<void()> onSelect;
        std::function<void()> onDelete;

        void setSelected (bool shouldBeSelected)
        {
            if (selected == shouldBeSelected)
                return;
            selected = shouldBeSelected;
            repaint();
        }

        bool isSelected() const noexcept { return selected; }
        const juce::String& getId() const noexcept { return id; }

        // Painting, hovering, help and clicks share these bounds, so the cross reacts exactly
        // where it is drawn. A row 52 high gives a square of 28 placed 12 from the top, a row 30
        // high one of 22 placed 4 from the top.
        juce::Rectangle<int> deleteButtonBounds() const
        {
            const auto s = juce::jmin (getHeight() - 8, 28);
            return { getWidth() - s - 4, (getHeight() - s) / 2, s, s };
        }

        help::HelpTarget helpTargetAt (juce::Point<int> position) override
        {
            // The bounds can be computed for a stock row too, so isCustom has to be part of the
            // test here and in the mouse handlers.
            if (isCustom && deleteButtonBounds().contains (position))
                return { deleteHelpId, deleteButtonBounds() };
            return {};
        }

        void mouseMove (const juce::MouseEvent& event) override
        {
            const auto overDelete = isCustom && deleteButtonBounds().contains (event.getPosition());
            // Repaints only when the pointer enters the row or crosses the edge of the cross, not
            // on each move.
            if (overDelete != deleteHovered || ! hovered)
            {
                deleteHovered = overDelete;
                hovered = true;
                repaint();
            }
        }

        void mouseExit (const juce::MouseEvent&) override
        {
            hovered = false;
            deleteHovered = false;
            repaint();
        }

        void mouseUp (const juce::MouseEvent& event) override
        {
            // A press that was dragged, or released outside the row, neither selects nor deletes.
            if (event.mouseWasDraggedSinceMouseDown() || ! getLocalBounds().contains (event.getPosition()))
                return;
            // The cross is tested before the row, so a click on it does not select the image as
            // well.
            if (isCustom && deleteButtonBounds().contains (event.getPosition()))
            {
                if (onDelete)
                    onDelete();
            }
            else if (onSelect)
                onSelect();
        }

        void paint (juce::Graphics& g) override
        {
            const auto w = getWidth();
            const auto h = getHeight();
            if (selected)
            {
                g.fillAll (juce::Colour (settingsColours::accent).withAlpha (static_cast<juce::uint8> (0x2e)));
                g.setColour (juce::Colour (settingsColours::accent));
                g.drawRect (getLocalBounds().toFloat(), 1.5f);
            }
            else if (hovered)
                g.fillAll (juce::Colour (0xff333333));

            // The thumbnail keeps a 96 to 52 shape inside a margin of 4: a row 60 high gives 96 by
            // 52. In a row too narrow for that only the width shrinks, and the picture is squeezed
            // to fit.
            const auto th = juce::jmax (0, h - 8);
            const auto tw = juce::jmin (juce::jmax (0, w - 8), juce::roundToInt (th * 96.0 / 52.0));
            const juce::Rectangle<int> box (4, 4, tw, th);
            if (thumbnail.isValid())
                g.drawImage (thumbnail, box.toFloat(), juce::RectanglePlacement::stretchToFit);
            else
            {
                g.setColour (juce::Colour (settingsColours::background));
                g.fillRect (box);
            }

            auto rest = juce::jmax (0, w - 8) - tw;
            const auto gap = juce::jmin (rest, 10);
            rest -= gap;
            // Keeps the name clear of the cross: from a height of 36 the square is 28 plus its
            // margin of 4, below that it is h - 8 plus 4. A custom row 300 by 60 leaves 292 - 96 -
            // 10 - 32 = 154 for the name.
            if (isCustom)
                rest -= juce::jmin (rest, h >= 36 ? 32 : h - 4);
            g.setColour (juce::Colour (settingsColours::text));
            g.setFont (settingsRegularFont (15.0f));
            g.drawText (name, juce::Rectangle<int> (4 + tw + gap, 4, juce::jmax (rest, 0), th), juce::Justification::centredLeft, true);

            if (isCustom)
            {
                g.setColour (juce::Colour (deleteHovered ? settingsColours::text : settingsColours::dimmed));
                drawCloseGlyph (g, deleteButtonBounds().toFloat());
            }
        }

    private:
        juce::String id;
        juce::String name;
        bool isCustom = false;
        juce::Image thumbnail;
        bool selected = false;
        bool hovered = false;
        bool deleteHovered = false;
        juce::String deleteHelpId;
    };

    /** The machine's picture drawn over a texture, so the texture shows on its face. */
    class MachineTexturePreview final : public juce::Component
    {
    public:
        MachineTexturePreview (SettingsView::MachineChromeSnapshot shot, CustomImageLibrary& textureLibrary, std::function<juce::String()> idProvider)
            : snapshot (std::move (shot)), library (&textureLibrary), textureIdProvider (std::move (idProvider))
        {
        }

        // Replaced from outside when a fresh picture of the machine is taken; a repaint has to
        // follow.
        SettingsView::MachineChromeSnapshot snapshot;

        void paint (juce::Graphics& g) override
        {
            const auto machine = snapshot.machineBounds.getWidth() >= 1 && snapshot.machineBounds.getHeight() >= 1 ? snapshot.machineBounds : juce::Rectangle<int> (0, 0, 1000, 620);
            const auto face = snapshot.faceBounds.getWidth() >= 1 && snapshot.faceBounds.getHeight() >= 1 ? snapshot.faceBounds : machine;
            // The smaller ratio wins so that the whole machine fits: 1000 by 620 in a space of 500
            // by 200 is scaled by 200 / 620, about 0.32, and not by 0.5.
            const auto s = juce::jmin (getHeight() / static_cast<float> (machine.getHeight()), getWidth() / static_cast<float> (machine.getWidth()));
            if (! (s > 0.0f))
                return;

            g.fillAll (juce::Colour (settingsColours::background));
            {
                // The transform and the clip must end with this block, because the machine's
                // picture after it is placed in the component's own coordinates.
                const juce::Graphics::ScopedSaveState saved (g);
                // Moves the machine's corner to the origin and then scales, so the face can be
                // drawn in the snapshot's coordinates.
                g.addTransform (juce::AffineTransform::translation (static_cast<float> (-machine.getX()), static_cast<float> (-machine.getY())).scaled (s));
                g.reduceClipRegion (face);
                // The id is asked for at each paint, so a repaint is enough after another texture
                // was chosen. If the library draws nothing, the built-in texture is tiled instead,
                // or plain grey is used when that is not available.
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
            // Drawn after the texture, so the machine's controls lie on top and the texture shows
            // where the picture is transparent.
            if (snapshot.image.isValid())
                g.drawImage (snapshot.image, juce::Rectangle<float> (0.0f, 0.0f, machine.getWidth() * s, machine.getHeight() * s), juce::RectanglePlacement::stretchToFit);
            g.setColour (juce::Colour (0xff333333));
            g.drawRect (getLocalBounds(), 1);
        }

    private:
        // Not owned; the library has to outlive the preview.
        CustomImageLibrary* library = nullptr;
        std::function<juce::String()> textureIdProvider;
        LibraryImageCache renderCache;
    };
} // namespace

void SettingsView::setBackgroundLibrary (CustomImageLibrary* library)
{
    // Null is accepted: a rebuilt page then leaves this picker out. The section keeps the bare
    // pointer, so a library has to be withdrawn here before it is destroyed.
    backgroundPicker.library = library;
    if (currentTab == Tab::appearance)
        rebuildTabContent();
}

void SettingsView::setTextureLibrary (CustomImageLibrary* library)
{
    texturePicker.library = library;
    if (currentTab == Tab::appearance)
        rebuildTabContent();
}

void SettingsView::repaintMachine()
{
    // Goes to the top of the window and not just this view, so the machine behind the settings
    // picks up the new image too.
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void SettingsView::buildImagePickerSection (ImagePickerSection& picker, const juce::String& headerText)
{
    if (picker.library == nullptr)
        return;
    picker.library->refreshIfChanged();

    picker.header = ui::makeSectionHeader (headerText);
    picker.header->setComponentID (settingHelpId (picker.settingKey));
    addToContent (*picker.header);

    picker.addButton = std::make_unique<juce::TextButton> ("Add Custom...");
    picker.addButton->setComponentID (picker.helpId + "-add");
    // The section is captured by reference, here and in the row callbacks, so it has to be a
    // member of the view and not a temporary.
    picker.addButton->onClick = [this, &picker]
    { launchImageChooser (picker); };
    addToContent (*picker.addButton);

    // Comes last because the rebuild gives up when the section has no header.
    rebuildImagePickerRows (picker);
}

void SettingsView::rebuildImagePickerRows (ImagePickerSection& picker)
{
    // Cleared before the early return, so a section that lost its library keeps no rows from it.
    picker.rows.clear();
    if (picker.library == nullptr || picker.header == nullptr)
        return;

    // Rows are compared with the id the library resolves to, not with the stored text, which need
    // not name an entry.
    const auto selectedId = picker.library->resolveId (settings().get (picker.settingKey).toString());
    for (const auto& entry : picker.library->listEntries())
    {
        auto* row = new BackgroundRow (entry.id, entry.name, entry.isCustom, picker.library->thumbnailFor (entry.id), picker.helpId + "-delete");
        picker.rows.add (row);
        row->setSelected (entry.id == selectedId);
        row->setComponentID (settingHelpId (picker.settingKey));
        // The id is copied because the callback runs long after the loop and its entry are gone.
        row->onSelect = [this, &picker, id = entry.id]
        { selectImage (picker, id); };
        if (entry.isCustom)
            row->onDelete = [this, &picker, id = entry.id, name = entry.name]
            { requestDeleteImage (picker, id, name); };
        addToContent (*row);
    }

    // The hook may show or hide controls of its own, so it runs before the page is laid out.
    if (picker.onChanged)
        picker.onChanged();
    resized();
}

// Rows are marked again and not rebuilt: this is called from a row's own mouseUp, and a rebuild
// would destroy that row while it is still running.
void SettingsView::selectImage (ImagePickerSection& picker, const juce::String& id)
{
    settings().set (picker.settingKey, id);
    const auto resolved = picker.library != nullptr ? picker.library->resolveId (id) : id;
    for (auto* component : picker.rows)
        if (auto* row = dynamic_cast<BackgroundRow*> (component))
            row->setSelected (row->getId() == resolved);
    if (picker.onChanged)
        picker.onChanged();
    repaintMachine();
}

// Turns a path or URL into a name to offer: "pics/My%20Photo.v2.png" gives "My Photo.v2". Only the
// last extension is dropped, characters outside printable ASCII are left out, and a name with
// nothing left, such as ".png", becomes "Custom".
juce::String SettingsView::proposedImageName (const juce::String& urlOrFileName)
{
    // The last part is cut off before the escapes are undone, so an escaped slash inside a name
    // does not split it.
    auto name = juce::URL::removeEscapeChars (urlOrFileName.fromLastOccurrenceOf ("/", false, false));
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    juce::String printable;
    for (const auto character : name)
        if (character >= 32 && character <= 126)
            printable += juce::String::charToString (character);
    printable = printable.trim();
    return printable.isEmpty() ? juce::String ("Custom") : printable;
}

void SettingsView::launchImageChooser (ImagePickerSection& picker)
{
    if (picker.library == nullptr)
        return;
    const auto pictures = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    SettingsPrompts::Chooser chooser { "Add " + picker.title.toLowerCase() + " image", pictures.isDirectory() ? pictures : juce::File(), "*.jpg;*.jpeg;*.png" };
    // The section lives inside the view, so its reference may be used only after the weak
    // reference has shown that the view still exists.
    prompts->chooseFileToOpen (chooser, [weak = juce::WeakReference<SettingsView> (this), &picker] (const juce::File& chosen)
                               {
                                   if (auto* view = weak.get())
                                       view->handleChosenImage (picker, chosen); });
}

void SettingsView::handleChosenImage (ImagePickerSection& picker, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto url = juce::URL (chosen);
    const auto refuse = [this, &picker] (const juce::String& message)
    { showNotice ("Couldn't Add " + picker.title, message); };

    juce::MemoryBlock bytes;
    if (auto stream = chosen.createInputStream())
    {
        // A stream that does not know its length reports -1 and passes the first test, so the read
        // is capped too. One byte above the limit is asked for, which tells a file of exactly the
        // limit from a larger one without loading the rest.
        if (stream->getTotalLength() > CustomImageLibrary::maxImportBytes
            || stream->readIntoMemoryBlock (bytes, CustomImageLibrary::maxImportBytes + 1) > static_cast<size_t> (CustomImageLibrary::maxImportBytes))
        {
            refuse ("That image is too large (64 MB max).");
            return;
        }
    }
    juce::MemoryInputStream probe (bytes, false);
    // A file that could not be opened leaves the block empty and gets the same message. Only the
    // format is recognised here; an import that fails later is reported by importPickedImage.
    if (bytes.isEmpty() || juce::ImageFileFormat::findImageFormatForStream (probe) == nullptr)
    {
        refuse ("That file could not be read as an image.");
        return;
    }

    const auto proposed = proposedImageName (url.toString (false));
    // The view holds the bytes while the user types a name. They are moved only now because the
    // probe above reads the block in place.
    pendingImageData = std::move (bytes);
    const auto weak = juce::WeakReference<SettingsView> (this);
    renameDialog.onCommit = [weak, &picker] (const juce::String& name)
    {
        if (auto* view = weak.get())
            view->importPickedImage (picker, view->pendingImageData, name);
    };
    // Runs after a commit too, once the bytes were imported.
    renameDialog.onClosed = [weak]
    {
        if (auto* view = weak.get())
            view->pendingImageData.reset();
    };
    // One dialog serves both pickers, so both callbacks have to be replaced before it is shown.
    renameDialog.show ("Name " + picker.title, proposed);
}

void SettingsView::importPickedImage (ImagePickerSection& picker, const juce::MemoryBlock& bytes, const juce::String& name)
{
    if (picker.library == nullptr)
        return;
    juce::MemoryInputStream in (bytes, false);
    const auto result = picker.library->importImage (in, name);
    // On failure the stored choice and the rows stay as they were.
    if (! result.ok)
    {
        showNotice ("Couldn't Add " + picker.title, result.error);
        return;
    }
    // The new image becomes the choice at once. It is stored before the rebuild, which reads the
    // setting to decide which row to mark.
    settings().set (picker.settingKey, result.id);
    rebuildImagePickerRows (picker);
    repaintMachine();
}

void SettingsView::requestDeleteImage (ImagePickerSection& picker, const juce::String& id, const juce::String& name)
{
    // Nothing is deleted until the dialog is confirmed. The id is copied because it has to last
    // until then, after this call has returned.
    confirmDialog.onConfirm = [this, &picker, id]
    { confirmDeleteImage (picker, id); };
    confirmDialog.show ("Delete " + picker.title, "Delete the custom " + picker.title.toLowerCase() + " \"" + name + "\"? Its image is removed from Tulo.", "Delete");
}

void SettingsView::confirmDeleteImage (ImagePickerSection& picker, const juce::String& id)
{
    if (picker.library == nullptr)
        return;
    const auto result = picker.library->removeCustom (id);
    if (! result.ok)
    {
        // The confirm dialog is still inside its own callback: show the notice after it.
        juce::MessageManager::callAsync ([weak = juce::WeakReference<SettingsView> (this), title = "Couldn't Delete " + picker.title, message = result.error]
                                         {
                                             if (auto* view = weak.get())
                                                 view->showNotice (title, message); });
        return;
    }
    // If the deleted image was the stored choice, the default takes over before the rows are
    // rebuilt, so the right row gets the mark. Deleting another image leaves the choice alone.
    if (settings().get (picker.settingKey).toString() == id)
        settings().set (picker.settingKey, picker.library->defaultId());
    rebuildImagePickerRows (picker);
    repaintMachine();
}

void SettingsView::showNotice (const juce::String& title, const juce::String& message)
{
    // The confirm dialog doubles as a message box. Without this line its OK button would run the
    // action of the last question, such as deleting an image.
    confirmDialog.onConfirm = nullptr;
    confirmDialog.show (title, message, "OK");
}

//==============================================================================
// The machine texture section.

juce::String SettingsView::currentTextureId()
{
    // Without a library the answer is the fixed id "stock", so callers get an id in either case.
    return texturePicker.library != nullptr ? texturePicker.library->resolveId (settings().get (ids::machineTexture).toString()) : juce::String ("stock");
}

bool SettingsView::isCustomTextureSelected()
{
    // An image counts as custom when it is not the library's default. The test of the fit box also
    // tells applyTextureControls that the section has been built before it reads the controls.
    return texturePicker.library != nullptr && textureFitBox != nullptr && currentTextureId() != texturePicker.library->defaultId();
}

std::unique_ptr<juce::Label> SettingsView::makeRowLabel (const juce::String& text, const juce::String& helpId)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
    label->setFont (settingsRegularFont (15.0f));
    label->setComponentID (helpId);
    addToContent (*label);
    return label;
}

juce::Label& SettingsView::makeRowLabel (juce::OwnedArray<juce::Label>& owner, const juce::String& text, const juce::String& helpId)
{
    return *owner.add (makeRowLabel (text, helpId).release());
}

std::unique_ptr<juce::Slider> SettingsView::makeTextureSlider (const juce::String& helpId, const juce::String& title, double doubleClickValue)
{
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The sliders work in whole percent, while the library's values are fractions: 75 here is 0.75
    // there.
    slider->setRange (0.0, 100.0, 1.0);
    slider->setDoubleClickReturnValue (true, doubleClickValue);
    slider->setColour (juce::Slider::thumbColourId, juce::Colour (settingsColours::accent));
    slider->setColour (juce::Slider::trackColourId, juce::Colour (settingsColours::accent));
    slider->setTitle (title);
    slider->setComponentID (helpId);
    // During a drag each change is applied without being persisted, and the end of the drag
    // persists the result once. A change made outside a drag is persisted at once.
    slider->onDragStart = [this]
    { textureSliderDragging = true; };
    slider->onDragEnd = [this]
    {
        textureSliderDragging = false;
        applyTextureControls (true);
    };
    slider->onValueChange = [this]
    { applyTextureControls (! textureSliderDragging); };
    addToContent (*slider);
    return slider;
}

void SettingsView::buildTextureSection()
{
    if (texturePicker.library == nullptr)
        return;
    // Without a provider the snapshot stays as it is, and the preview can still draw from its
    // fallback sizes.
    if (machineSnapshotProvider)
    {
        textureSnapshot = machineSnapshotProvider (640);
        ++snapshotsTaken;
    }

    texturePreview = std::make_unique<MachineTexturePreview> (textureSnapshot, *texturePicker.library, [this]
                                                              { return settings().get (ids::machineTexture).toString(); });
    texturePreview->setComponentID ("settings.appearance.texture-preview");
    addToContent (*texturePreview);

    makeRowLabel (textureRowLabels, "Fit", "settings.appearance.texture-fit");
    textureFitBox = std::make_unique<juce::ComboBox>();
    textureFitBox->addItem ("Cover", 1);
    textureFitBox->addItem ("Tile", 2);
    textureFitBox->setTitle ("Fit");
    textureFitBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (settingsColours::background));
    textureFitBox->setComponentID ("settings.appearance.texture-fit");
    textureFitBox->onChange = [this]
    { applyTextureControls (true); };
    addToContent (*textureFitBox);

    makeRowLabel (textureRowLabels, "Textured", "settings.appearance.texture-textured");
    texturedToggle = std::make_unique<juce::ToggleButton>();
    texturedToggle->setTitle ("Textured");
    texturedToggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
    texturedToggle->setComponentID ("settings.appearance.texture-textured");
    texturedToggle->onClick = [this]
    { applyTextureControls (true); };
    addToContent (*texturedToggle);

    makeRowLabel (textureRowLabels, "Brightness", "settings.appearance.texture-brightness");
    textureBrightnessSlider = makeTextureSlider ("settings.appearance.texture-brightness", "Brightness", 100.0);
    makeRowLabel (textureRowLabels, "Blur", "settings.appearance.texture-blur");
    textureBlurSlider = makeTextureSlider ("settings.appearance.texture-blur", "Blur", 0.0);

    // Hidden until the picker's rows say which texture is chosen.
    for (juce::Component* c : { static_cast<juce::Component*> (textureFitBox.get()), static_cast<juce::Component*> (texturedToggle.get()),
                                static_cast<juce::Component*> (textureBrightnessSlider.get()), static_cast<juce::Component*> (textureBlurSlider.get()) })
        c->setVisible (false);
    for (auto* label : textureRowLabels)
        label->setVisible (false);

    // The hook needs all the controls above to exist, and it must be set before the picker is
    // built, because building the rows calls it for the first time.
    texturePicker.onChanged = [this]
    { syncTextureControls(); };
    buildImagePickerSection (texturePicker, "Machine Texture");
}

void SettingsView::applyTextureControls (bool persist)
{
    // The default texture is not adjusted here, so its settings are never written from these
    // controls.
    if (! isCustomTextureSelected())
        return;
    TextureSettings chosen;
    // Item 2, "Tile", is stored as 1 and item 1, "Cover", as 0; syncTextureControls maps them back
    // the same way.
    chosen.fit = textureFitBox->getSelectedId() == 2 ? 1 : 0;
    chosen.textured = texturedToggle->getToggleState();
    chosen.brightness = static_cast<float> (textureBrightnessSlider->getValue() / 100.0);
    chosen.blur = static_cast<float> (textureBlurSlider->getValue() / 100.0);
    const auto stored = texturePicker.library->setTextureSettings (currentTextureId(), chosen, persist);
    if (texturePreview != nullptr)
        texturePreview->repaint();
    // While a slider is dragged only the preview follows; the window's repaint and a notice about
    // a failed save wait for the change that persists.
    if (! persist)
        return;
    repaintMachine();
    // The values stay in memory and on the machine; the user must hear they were not kept.
    if (! stored)
        showNotice ("Couldn't Save Texture", "Could not update the textures index.");
}

// The reverse of applyTextureControls: loads the chosen texture's values into the controls and
// shows them only for a custom one.
void SettingsView::syncTextureControls()
{
    if (textureFitBox == nullptr || texturePicker.library == nullptr)
        return;
    const auto custom = isCustomTextureSelected();
    const auto values = texturePicker.library->textureSettingsFor (currentTextureId());
    // Set silently, as are the others. A notification from this first setter would call
    // applyTextureControls, which would store the previous texture's slider values under the new
    // texture's id.
    textureFitBox->setSelectedId (values.fit == 1 ? 2 : 1, juce::dontSendNotification);
    texturedToggle->setToggleState (values.textured, juce::dontSendNotification);
    textureBrightnessSlider->setValue (values.brightness * 100.0, juce::dontSendNotification);
    textureBlurSlider->setValue (values.blur * 100.0, juce::dontSendNotification);
    for (juce::Component* c : { static_cast<juce::Component*> (textureFitBox.get()), static_cast<juce::Component*> (texturedToggle.get()),
                                static_cast<juce::Component*> (textureBrightnessSlider.get()), static_cast<juce::Component*> (textureBlurSlider.get()) })
        c->setVisible (custom);
    for (auto* label : textureRowLabels)
        label->setVisible (custom);
    // If the texture changes in the middle of a drag, a flag left set would keep later slider
    // changes from being persisted.
    textureSliderDragging = false;
    if (texturePreview != nullptr)
        texturePreview->repaint();
    resized();
}

void SettingsView::refreshTexturePreviewSnapshot()
{
    // Cleared before the early return; otherwise a request that finds no preview would block all
    // later ones.
    snapshotRefreshPending = false;
    if (texturePreview == nullptr || ! machineSnapshotProvider)
        return;
    textureSnapshot = machineSnapshotProvider (640);
    ++snapshotsTaken;
    if (auto* preview = dynamic_cast<MachineTexturePreview*> (texturePreview.get()))
        preview->snapshot = textureSnapshot;
    texturePreview->repaint();
}

// Joins requests together: however many arrive before the message loop gets to run, one snapshot
// is taken.
void SettingsView::scheduleSnapshotRefresh()
{
    if (snapshotRefreshPending || texturePreview == nullptr || ! machineSnapshotProvider)
        return;
    snapshotRefreshPending = true;
    // Deferred to the message loop, by which time the view may be gone, hence the weak reference.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<SettingsView> (this)]
                                     {
                                         if (auto* view = weak.get())
                                             view->refreshTexturePreviewSnapshot(); });
}
} // namespace tulo
