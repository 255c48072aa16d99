/*
 * Builds and runs one image picker of the settings page: a row per library image, the add button,
 * and the steps for choosing, importing and deleting. The setting under settingKey holds the
 * choice, and the rows are rebuilt from the library whenever an image is added or removed. An
 * import passes through the file chooser, the size and format checks and the naming dialog before
 * the library sees the bytes, which wait in pendingImageData meanwhile. Choosing a row only moves
 * the highlight. Without a library nothing is built, and without a heading no rows are made.
 */
#include "ui/settings/ImagePickerSection.h"

#include "processor/SettingsStore.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/settings/AppearanceStack.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsPrompts.h"

namespace tulo
{
namespace
{
    /** One entry of an image picker: its thumbnail and name, and a delete cross on the user's
        own images. */
    class BackgroundRow final : public juce::Component, public help::HelpTargetProvider
    {
    public:
        // The title gives the row its accessible name. It is read from the member because the
        // parameter has already been moved from.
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

        // A square at the right edge, centred vertically, with at most 28 a side. In a row 48 high
        // and 300 wide it is 28 square at x 268, y 10. Painting, hovering, clicking and help all
        // use it, so the drawn cross and its hit area stay the same.
        juce::Rectangle<int> deleteButtonBounds() const
        {
            const auto s = juce::jmin (getHeight() - 8, 28);
            return { getWidth() - s - 4, (getHeight() - s) / 2, s, s };
        }

        help::HelpTarget helpTargetAt (juce::Point<int> position) override
        {
            // Only the cross has help of its own; elsewhere the empty target is returned.
            if (isCustom && deleteButtonBounds().contains (position))
                return { deleteHelpId, deleteButtonBounds() };
            return {};
        }

        void mouseMove (const juce::MouseEvent& event) override
        {
            const auto overDelete = isCustom && deleteButtonBounds().contains (event.getPosition());
            // Repaints only when the pointer enters the row or crosses the edge of the delete
            // cross, not on every move.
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
            // A drag, or a release outside the row, does not count as a click.
            if (event.mouseWasDraggedSinceMouseDown() || ! getLocalBounds().contains (event.getPosition()))
                return;
            // The cross is tested first and ends the matter, so deleting an image does not also
            // select it.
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
                // The cast picks the overload that takes alpha as 0 to 255; a plain int would be
                // ambiguous between that and the float one. 0x2e is 46 of 255, about 18 percent.
                g.fillAll (juce::Colour (settingsColours::accent).withAlpha (static_cast<juce::uint8> (0x2e)));
                g.setColour (juce::Colour (settingsColours::accent));
                g.drawRect (getLocalBounds().toFloat(), 1.5f);
            }
            else if (hovered)
                g.fillAll (juce::Colour (0xff333333));

            const auto th = juce::jmax (0, h - 8);
            // Keeps the thumbnail at 96 to 52: a row 48 high gives a height of 40 and a width of
            // 74. A narrow row caps the width, and the clamps to 0 keep a tiny row from producing
            // negative sizes.
            const auto tw = juce::jmin (juce::jmax (0, w - 8), juce::roundToInt (th * 96.0 / 52.0));
            const juce::Rectangle<int> box (4, 4, tw, th);
            if (thumbnail.isValid())
                g.drawImage (thumbnail, box.toFloat(), juce::RectanglePlacement::stretchToFit);
            else
            {
                g.setColour (juce::Colour (settingsColours::background));
                g.fillRect (box);
            }

            // What is left for the name after the thumbnail, the gap and the cross. For a custom
            // row 300 by 48: 292 - 74 = 218, less 10 is 208, less 32 is 176. The name then runs
            // from x 88 to 264, short of the cross at 268.
            auto rest = juce::jmax (0, w - 8) - tw;
            const auto gap = juce::jmin (rest, 10);
            rest -= gap;
            // The amount equals the side of the cross plus its margin of 4 at any row height, so
            // it must change together with deleteButtonBounds.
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
} // namespace

ImagePickerSection::ImagePickerSection (SettingsPageHost& owner, const juce::Identifier& key, juce::String pickerTitle, juce::String pickerHelpId)
    : host (owner), settingKey (key), title (std::move (pickerTitle)), helpId (std::move (pickerHelpId))
{
}

// The components remove themselves from the content as they are deleted, so none is left there
// pointing back at this picker.
ImagePickerSection::~ImagePickerSection() { clear(); }

void ImagePickerSection::clear()
{
    // The library pointer and the stored choice survive, so the section can be built again. With
    // the header gone, contentHeight is 0 and a late call to rebuildImagePickerRows makes no rows.
    rows.clear();
    header.reset();
    addButton.reset();
    onChanged = nullptr;
}

void ImagePickerSection::buildImagePickerSection (const juce::String& headerText)
{
    if (library == nullptr)
        return;
    library->refreshIfChanged();

    // The heading must exist before the rows are built, because rebuildImagePickerRows takes a
    // null header to mean that the section is not built.
    auto& content = host.content();
    header = ui::makeSectionHeader (headerText);
    header->setComponentID (settingHelpId (settingKey));
    content.addAndMakeVisible (*header);

    addButton = std::make_unique<juce::TextButton> ("Add Custom...");
    addButton->setComponentID (helpId + "-add");
    addButton->onClick = [this]
    { launchImageChooser(); };
    content.addAndMakeVisible (*addButton);

    rebuildImagePickerRows();
}

void ImagePickerSection::rebuildImagePickerRows()
{
    rows.clear();
    if (library == nullptr || header == nullptr)
        return;

    // The stored text goes through resolveId before it is compared, so the highlight follows the
    // entry the library resolves it to, not the raw text.
    const auto selectedId = library->resolveId (host.settings().get (settingKey).toString());
    for (const auto& entry : library->listEntries())
    {
        auto* row = new BackgroundRow (entry.id, entry.name, entry.isCustom, library->thumbnailFor (entry.id), helpId + "-delete");
        // The OwnedArray takes ownership of the row here; the content component only displays it.
        rows.add (row);
        row->setSelected (entry.id == selectedId);
        row->setComponentID (settingHelpId (settingKey));
        // The id is captured by value because the entry belongs to the loop and is gone by the
        // time of a click.
        row->onSelect = [this, id = entry.id]
        { selectImage (id); };
        if (entry.isCustom)
            row->onDelete = [this, id = entry.id, name = entry.name]
            { requestDeleteImage (id, name); };
        host.content().addAndMakeVisible (*row);
    }

    // Runs once all rows exist, so the callback sees the full list. The layout follows because the
    // number of rows sets the section's height.
    if (onChanged)
        onChanged();
    host.relayout();
}

void ImagePickerSection::selectImage (const juce::String& id)
{
    host.settings().set (settingKey, id);
    const auto resolved = library != nullptr ? library->resolveId (id) : id;
    // Updates the highlight in place. The call usually comes from a row's own mouseUp, and a
    // rebuild would delete that row, along with the id passed in, while both are still in use.
    for (auto* component : rows)
        if (auto* row = dynamic_cast<BackgroundRow*> (component))
            row->setSelected (row->getId() == resolved);
    if (onChanged)
        onChanged();
    host.repaintMachine();
}

juce::String ImagePickerSection::proposedImageName (const juce::String& urlOrFileName)
{
    // Cuts at the last slash before decoding, so an escaped slash inside the name does not split
    // it. "pics/My%20Cat.v2.png" becomes "My Cat.v2.png" and, without its last extension, "My
    // Cat.v2".
    auto name = juce::URL::removeEscapeChars (urlOrFileName.fromLastOccurrenceOf ("/", false, false));
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    juce::String printable;
    // Keeps printable ASCII only. If nothing remains, as with ".png" or a name wholly outside
    // ASCII, the result is "Custom".
    for (const auto character : name)
        if (character >= 32 && character <= 126)
            printable += juce::String::charToString (character);
    printable = printable.trim();
    return printable.isEmpty() ? juce::String ("Custom") : printable;
}

void ImagePickerSection::launchImageChooser()
{
    if (library == nullptr)
        return;
    const auto pictures = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    SettingsPrompts::Chooser chooser { "Add " + title.toLowerCase() + " image", pictures.isDirectory() ? pictures : juce::File(), "*.jpg;*.jpeg;*.png" };
    // The answer arrives later, when this picker may be gone, so the callback holds a weak
    // reference.
    host.prompts().chooseFileToOpen (chooser, [weak = juce::WeakReference<ImagePickerSection> (this)] (const juce::File& chosen)
                                     {
                                         if (auto* picker = weak.get())
                                             picker->handleChosenImage (chosen); });
}

void ImagePickerSection::handleChosenImage (const juce::File& chosen)
{
    // An empty file means that nothing was chosen, so it ends without a notice.
    if (chosen == juce::File())
        return;
    const auto url = juce::URL (chosen);
    const auto refuse = [this] (const juce::String& message)
    { host.showNotice ("Couldn't Add " + title, message); };

    juce::MemoryBlock bytes;
    if (auto stream = chosen.createInputStream())
    {
        // The reported length turns away a large file before anything is read. The read is capped
        // as well, one byte past the limit, so a stream that gives more than it reported is still
        // caught: exactly the limit passes, one byte more is refused.
        if (stream->getTotalLength() > CustomImageLibrary::maxImportBytes
            || stream->readIntoMemoryBlock (bytes, CustomImageLibrary::maxImportBytes + 1) > static_cast<size_t> (CustomImageLibrary::maxImportBytes))
        {
            refuse ("That image is too large (64 MB max).");
            return;
        }
    }
    // The probe reads the block in place without copying it, so it must not be used once the bytes
    // are moved out below. A file that could not be opened leaves the block empty and is refused
    // here too.
    juce::MemoryInputStream probe (bytes, false);
    if (bytes.isEmpty() || juce::ImageFileFormat::findImageFormatForStream (probe) == nullptr)
    {
        refuse ("That file could not be read as an image.");
        return;
    }

    const auto proposed = proposedImageName (url.toString (false));
    // The naming dialog answers after this method has returned, so the bytes need a home that
    // outlives it.
    pendingImageData = std::move (bytes);
    const auto weak = juce::WeakReference<ImagePickerSection> (this);
    auto& rename = host.renameDialog();
    rename.onCommit = [weak] (const juce::String& name)
    {
        if (auto* picker = weak.get())
            picker->importPickedImage (picker->pendingImageData, name);
    };
    // Runs after a commit too, once the bytes were imported.
    rename.onClosed = [weak]
    {
        if (auto* picker = weak.get())
            picker->pendingImageData.reset();
    };
    rename.show ("Name " + title, proposed);
}

void ImagePickerSection::importPickedImage (const juce::MemoryBlock& bytes, const juce::String& name)
{
    if (library == nullptr)
        return;
    juce::MemoryInputStream in (bytes, false);
    const auto result = library->importImage (in, name);
    // A failed import leaves the stored choice and the rows as they were.
    if (! result.ok)
    {
        host.showNotice ("Couldn't Add " + title, result.error);
        return;
    }
    // Stored before the rebuild, so the new image's row comes up selected.
    host.settings().set (settingKey, result.id);
    rebuildImagePickerRows();
    host.repaintMachine();
}

void ImagePickerSection::requestDeleteImage (const juce::String& id, const juce::String& name)
{
    host.askToConfirm ("Delete " + title, "Delete the custom " + title.toLowerCase() + " \"" + name + "\"? Its image is removed from Tulo.", "Delete", [this, id]
                       { confirmDeleteImage (id); });
}

void ImagePickerSection::confirmDeleteImage (const juce::String& id)
{
    if (library == nullptr)
        return;
    const auto result = library->removeCustom (id);
    if (! result.ok)
    {
        // The confirm dialog is still inside its own callback: show the notice after it.
        juce::MessageManager::callAsync ([weak = juce::WeakReference<ImagePickerSection> (this), noticeTitle = "Couldn't Delete " + title, message = result.error]
                                         {
                                             if (auto* picker = weak.get())
                                                 picker->host.showNotice (noticeTitle, message); });
        return;
    }
    auto& settings = host.settings();
    // Only the deleted image's own id is replaced by the default; any other choice stays. This
    // comes before the rebuild, which reads the setting to place the highlight.
    if (settings.get (settingKey).toString() == id)
        settings.set (settingKey, library->defaultId());
    rebuildImagePickerRows();
    host.repaintMachine();
}

void ImagePickerSection::layoutHeading (AppearanceStack& stack)
{
    stack.sectionHeading (header.get());
}

void ImagePickerSection::layoutRows (AppearanceStack& stack)
{
    for (auto* row : rows)
    {
        // Each row takes 48 and a gap of 4, the 52 that contentHeight counts; the gap of 8 and the
        // button's 28 make its 36.
        stack.place (row, 48, stack.controlWidth());
        stack.gap (4);
    }
    stack.gap (8);
    stack.place (addButton.get(), 28, juce::jmin (stack.controlWidth(), 150));
}

// Must be kept in step with the layout methods. Three rows give 100 + 156 = 256.
int ImagePickerSection::contentHeight() const
{
    // The heading's 64, 52 a row, and 36 for the button.
    return header != nullptr ? 100 + 52 * rows.size() : 0;
}
} // namespace tulo
