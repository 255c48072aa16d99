#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
class AppearanceStack;
class CustomImageLibrary;
class SettingsPageHost;

/** One image chooser of the appearance tab: a heading, a row per library image (thumbnail,
    name, a delete cross on the user's own) and an "Add Custom..." button; the chosen id is
    stored under the picker's key. It lives as long as the settings view; its components are
    made at each build of the tab and go with the tab. Message thread. */
class ImagePickerSection
{
public:
    ImagePickerSection (SettingsPageHost& host, const juce::Identifier& settingKey, juce::String title, juce::String helpId);
    ~ImagePickerSection();

    /** The owner's library; the section is built only once there is one. */
    void setLibrary (CustomImageLibrary* newLibrary) noexcept { library = newLibrary; }
    CustomImageLibrary* getLibrary() const noexcept { return library; }
    const juce::String& getTitle() const noexcept { return title; }
    /** Runs after the rows were rebuilt and after a row was chosen, until the next clear. */
    void setOnChanged (std::function<void()> callback) { onChanged = std::move (callback); }

    /** The heading (`headerText`), the button and the rows, added to the content. */
    void buildImagePickerSection (const juce::String& headerText);
    void rebuildImagePickerRows();
    /** Lets go of the heading, rows, button and change callback. */
    void clear();

    /** Stores the id as the choice and repaints the machine. */
    void selectImage (const juce::String& id);
    /** Asks for a JPEG or PNG picture to add to the library, then for its name. */
    void launchImageChooser();
    void requestDeleteImage (const juce::String& id, const juce::String& name);
    /** The name proposed for a chosen picture's file name or URL. */
    static juce::String proposedImageName (const juce::String& urlOrFileName);

    juce::Component* getHeader() const noexcept { return header.get(); }
    const juce::OwnedArray<juce::Component>& getRows() const noexcept { return rows; }

    /** Places the heading; the rows and the button follow with `layoutRows`. */
    void layoutHeading (AppearanceStack& stack);
    void layoutRows (AppearanceStack& stack);
    /** The heading, rows and button's height, 0 when not built. */
    int contentHeight() const;

private:
    void handleChosenImage (const juce::File& chosen);
    void importPickedImage (const juce::MemoryBlock& bytes, const juce::String& name);
    void confirmDeleteImage (const juce::String& id);

    SettingsPageHost& host;
    CustomImageLibrary* library = nullptr;
    const juce::Identifier settingKey;
    const juce::String title;
    const juce::String helpId;
    std::unique_ptr<juce::Component> header;
    juce::OwnedArray<juce::Component> rows;
    std::unique_ptr<juce::TextButton> addButton;
    std::function<void()> onChanged;
    /** The chosen file's bytes, from its checks until it is named or the naming is cancelled. */
    juce::MemoryBlock pendingImageData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ImagePickerSection)
    JUCE_DECLARE_NON_COPYABLE (ImagePickerSection)
};
} // namespace tulo
