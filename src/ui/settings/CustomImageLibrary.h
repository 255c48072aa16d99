#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tulo
{
/** How an entry of an image library is drawn: cropped to cover or tiled, with the machine's
    grain over it or not, darkened and blurred by factors in 0..1. */
struct TextureSettings
{
    int fit = 0; // 0 cover, 1 tile
    bool textured = true;
    float brightness = 1.0f;
    float blur = 0.0f;
};

/** One stock image: the first row's picture belongs to the machine's assets, the others decode
    on demand. */
struct StockImageEntry
{
    juce::String id;
    juce::String name;
    std::function<const juce::Image&()> assetImage;
    std::function<juce::Image()> decoder;
};

/** An image the user added, listed in the library's index. */
struct CustomImageEntry
{
    juce::String id; // "custom-" and 32 hexadecimal digits
    juce::String name;
    juce::String file; // a bare file name in the library's folder
    TextureSettings settings;
};

/** A row of the picker: every stock entry, then every custom one. */
struct ImageEntryInfo
{
    juce::String id;
    juce::String name;
    bool isCustom = false;
};

/** Named apart from the sample importer's result. */
struct ImageImportResult
{
    bool ok = false;
    juce::String error; // empty on success
    juce::String id; // the new entry's id on success
};

struct RemoveResult
{
    bool ok = false;
    juce::String error;
};

/** One library of images to choose from (the machine's backgrounds, or its face textures):
    stock entries first, then the user's own images listed in a JSON index in the library's
    folder. Resolves stored ids, hands out the chosen image (one kept decoded at a time) and
    each entry's drawing style. Message thread. */
class CustomImageLibrary
{
public:
    CustomImageLibrary (juce::File folder, std::vector<StockImageEntry> stockEntries, juce::String indexFileName, juce::String kindWord, bool hasTextureSettings);

    /** "wood", "stone" and "marble", the index "backgrounds.json" in `folder`. */
    static std::unique_ptr<CustomImageLibrary> makeBackgroundLibrary (const juce::File& folder);
    /** "stock", the index "textures.json" in `folder`, with drawing styles. */
    static std::unique_ptr<CustomImageLibrary> makeTextureLibrary (const juce::File& folder);

    /** The first stock entry's id: the default, drawn by the owner itself. */
    juce::String defaultId() const;
    bool isKnownId (const juce::String& id) const;
    /** The id to use for a stored setting: itself when it names an entry whose image decodes,
        else the default. An unknown "custom-" id first re-reads a changed index. */
    juce::String resolveId (const juce::String& id);
    /** The image of the id, the default image for the default and unknown ids (null while the
        machine's assets are not loaded). One decoded image is kept, for the last id asked. */
    const juce::Image& imageFor (const juce::String& id);
    /** Whether imageFor gives the default image for the id: the default's and unknown ids. */
    bool showsDefaultFor (const juce::String& id);
    /** The default image decoded for the caller alone and never kept, for an owner that keeps
        only the copy it draws; null while the machine's assets are not loaded. */
    juce::Image decodeDefaultImage() const;
    /** The custom entry's style; the defaults for any other id. */
    TextureSettings textureSettingsFor (const juce::String& id) const;
    /** Stores a custom entry's style, clamped; when persisting, re-reads the index first and
        writes it after. False for an id that is not custom or a failed write. */
    bool setTextureSettings (const juce::String& id, TextureSettings settings, bool persist);

    std::vector<ImageEntryInfo> listEntries() const;
    /** A 96 x 52 centre crop of a known id's picture, kept once made; null otherwise. */
    juce::Image thumbnailFor (const juce::String& id);

    static constexpr juce::int64 maxImportBytes = 67108864;
    static constexpr int maxImportSide = 3840;
    static constexpr int thumbnailWidth = 96;
    static constexpr int thumbnailHeight = 52;

    /** Stores the picture as an opaque JPEG copy (longest side at most 3840) in the folder,
        created on the first import, and lists it last. */
    ImageImportResult importImage (juce::InputStream& input, const juce::String& name);
    /** Unlists a custom entry, then deletes its picture. */
    RemoveResult removeCustom (const juce::String& id);

    const std::vector<CustomImageEntry>& getCustomEntries() const noexcept { return customEntries; }
    const juce::File& getFolder() const noexcept { return folder; }
    juce::File indexFile() const { return folder.getChildFile (indexFileName); }

    /** Reads the index again; elements that are malformed or name no file are skipped. */
    void reload();
    /** Reads the index again when its time or size changed: another instance wrote it. */
    void refreshIfChanged();

private:
    bool writeIndex (const std::vector<CustomImageEntry>& entries);
    juce::Image loadImage (const juce::String& id) const;
    const juce::Image& defaultImage() const;
    const StockImageEntry* findStock (const juce::String& id) const;
    const CustomImageEntry* findCustom (const juce::String& id) const;
    void refreshForUnlisted (const juce::String& id);

    juce::File folder;
    std::vector<StockImageEntry> stockEntries;
    juce::String indexFileName;
    juce::String kindWord;
    bool hasTextureSettings = false;
    std::vector<CustomImageEntry> customEntries;
    juce::int64 indexModifiedTime = 0;
    juce::int64 indexSize = -1;
    juce::String cachedId;
    juce::Image cachedImage;
    std::map<juce::String, juce::Image> thumbnails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomImageLibrary)
};
} // namespace tulo
