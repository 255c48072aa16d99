/*
 * Keeps a list of stock and user-added pictures, with the user's part mirrored in a JSON index
 * that several running instances may share. Reading goes from the index through reload into
 * customEntries, and an id is then looked up there or among the stock entries before its picture
 * is decoded. Changes that are saved run the other way: refresh from disk, alter the list, write
 * the whole index. The time and size of the index as last seen tell whether another instance has
 * written it since. One full picture and the small thumbnails stay in memory, and both are dropped
 * when their id leaves the list.
 */
#include "CustomImageLibrary.h"

#include "EmbeddedResources.h"
#include "ui/face/assets/MachineAssets.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Written into new ids and required by reload, so entries saved under another prefix would be
    // skipped.
    const juce::String customPrefix ("custom-");

    juce::Image decodeResource (const char* resource)
    {
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (resource, size);
        return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
    }

    // Keeps a name from the index inside the library's folder: "a.jpg" passes, while "../a.jpg",
    // "C:a.jpg" and an empty name do not.
    bool isBareFileName (const juce::String& name)
    {
        return name.isNotEmpty() && ! name.containsAnyOf ("/\\:") && name != "." && name != "..";
    }

    /** A finite number, clamped to 0..1; anything else leaves the value. */
    void readUnit (const juce::var& value, float& into)
    {
        // Text and booleans are refused here, so "0.5" in quotes leaves the default, while the
        // number 1.7 becomes 1.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return;
        const auto number = static_cast<double> (value);
        if (std::isfinite (number))
            into = static_cast<float> (juce::jlimit (0.0, 1.0, number));
    }

    TextureSettings readSettings (const juce::var& element)
    {
        // Starts from the defaults, so a missing or unknown property costs only itself: a "fit" of
        // any other word stays at cover.
        TextureSettings settings;
        const auto fit = element.getProperty ("fit", {}).toString();
        if (fit == "tile")
            settings.fit = 1;
        else if (fit == "cover")
            settings.fit = 0;
        if (const auto textured = element.getProperty ("textured", {}); textured.isBool() || textured.isInt() || textured.isInt64())
            settings.textured = static_cast<bool> (textured);
        readUnit (element.getProperty ("brightness", {}), settings.brightness);
        readUnit (element.getProperty ("blur", {}), settings.blur);
        return settings;
    }
} // namespace

CustomImageLibrary::CustomImageLibrary (juce::File libraryFolder, std::vector<StockImageEntry> stock, juce::String index, juce::String kind, bool textureSettings)
    : folder (std::move (libraryFolder)), stockEntries (std::move (stock)), indexFileName (std::move (index)), kindWord (std::move (kind)), hasTextureSettings (textureSettings)
{
    // defaultId and the default image take the front entry without a check, so the list must hold
    // at least one.
    jassert (! stockEntries.empty());
    reload();
}

std::unique_ptr<CustomImageLibrary> CustomImageLibrary::makeBackgroundLibrary (const juce::File& libraryFolder)
{
    // The first row has both sources: the assets' shared picture for display, and a decoder for
    // decodeDefaultImage. The other rows need only a decoder, because assetImage is read from the
    // first entry alone.
    std::vector<StockImageEntry> stock {
        { "wood", "Wooden Table", []() -> const juce::Image&
          { return MachineAssets::machineviewbackground(); },
          []
          { return decodeResource ("machineviewbackground_jpg"); } },
        { "stone", "Stone", {}, []
          { return decodeResource ("stonebackground_jpg"); } },
        { "marble", "Marble", {}, []
          { return decodeResource ("marblebackground_jpg"); } },
    };
    return std::make_unique<CustomImageLibrary> (libraryFolder, std::move (stock), "backgrounds.json", "background", false);
}

std::unique_ptr<CustomImageLibrary> CustomImageLibrary::makeTextureLibrary (const juce::File& libraryFolder)
{
    // Without a decoder, decodeDefaultImage falls back to the assets' own picture.
    std::vector<StockImageEntry> stock {
        { "stock", "Stock", []() -> const juce::Image&
          { return MachineAssets::bgTexture(); },
          {} },
    };
    return std::make_unique<CustomImageLibrary> (libraryFolder, std::move (stock), "textures.json", "texture", true);
}

juce::String CustomImageLibrary::defaultId() const { return stockEntries.front().id; }

const StockImageEntry* CustomImageLibrary::findStock (const juce::String& id) const
{
    for (const auto& entry : stockEntries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The pointer goes into customEntries, so it is good only until a reload, an import or a removal
// changes that list.
const CustomImageEntry* CustomImageLibrary::findCustom (const juce::String& id) const
{
    for (const auto& entry : customEntries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool CustomImageLibrary::isKnownId (const juce::String& id) const { return findStock (id) != nullptr || findCustom (id) != nullptr; }

void CustomImageLibrary::reload()
{
    customEntries.clear();
    const auto index = indexFile();
    const bool isFile = index.existsAsFile();
    // Taken before the file is read: a write that lands in between leaves a different stamp, and
    // the next refresh picks it up. A missing file counts as time 0 and size -1, which sets it
    // apart from an empty one.
    indexModifiedTime = isFile ? index.getLastModificationTime().toMilliseconds() : 0;
    indexSize = isFile ? index.getSize() : -1;

    if (isFile)
        if (const auto parsed = juce::JSON::parse (index.loadFileAsString()); parsed.isArray())
            for (const auto& element : *parsed.getArray())
            {
                const auto id = element.getProperty ("id", {}).toString();
                const auto name = element.getProperty ("name", {}).toString();
                const auto file = element.getProperty ("file", {}).toString();
                // Imports name the picture after the entry: any other file (the index itself,
                // another entry's picture) would be deleted with this entry.
                if (! id.startsWith (customPrefix) || findCustom (id) != nullptr || ! isBareFileName (file) || file != id + ".jpg"
                    || ! folder.getChildFile (file).existsAsFile())
                    continue;
                // Of two elements with the same id the first is kept, since findCustom already
                // sees it when the second arrives.
                customEntries.push_back ({ id, name.isEmpty() ? juce::String ("Custom") : name, file, hasTextureSettings ? readSettings (element) : TextureSettings() });
            }

    // A picture whose id is still listed stays decoded, so a reload caused by another instance
    // does not cost a new decode.
    if (cachedId.isNotEmpty() && ! isKnownId (cachedId))
    {
        cachedId.clear();
        cachedImage = {};
    }
    // Erasing gives the next iterator; stepping on from the erased one would be invalid.
    for (auto it = thumbnails.begin(); it != thumbnails.end();)
        it = isKnownId (it->first) ? std::next (it) : thumbnails.erase (it);
}

void CustomImageLibrary::refreshIfChanged()
{
    const auto index = indexFile();
    const bool isFile = index.existsAsFile();
    const auto time = isFile ? index.getLastModificationTime().toMilliseconds() : 0;
    const auto size = isFile ? index.getSize() : -1;
    // Either difference is enough. The size also catches a second write within the same time
    // stamp, if it changed the length.
    if (time != indexModifiedTime || size != indexSize)
        reload();
}

void CustomImageLibrary::refreshForUnlisted (const juce::String& id)
{
    // Stock ids and ids already listed return without touching the disk, which keeps repeated
    // lookups cheap. Only an unlisted custom id may have been added by another instance.
    if (id.startsWith (customPrefix) && ! isKnownId (id))
        refreshIfChanged();
}

// Decodes anew at each call and leaves the cache alone. The result is null for an unknown id, a
// stock entry without a decoder or a file that cannot be read.
juce::Image CustomImageLibrary::loadImage (const juce::String& id) const
{
    if (const auto* stock = findStock (id))
        return stock->decoder ? stock->decoder() : juce::Image();
    if (const auto* custom = findCustom (id))
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (custom->file));
    return {};
}

const juce::Image& CustomImageLibrary::defaultImage() const
{
    // Lets a null image be returned by reference. The assets' getter is called only once they are
    // loaded.
    static const juce::Image none;
    const auto& first = stockEntries.front();
    return MachineAssets::loaded() && first.assetImage ? first.assetImage() : none;
}

bool CustomImageLibrary::showsDefaultFor (const juce::String& id)
{
    refreshForUnlisted (id);
    // Judged by the id alone, so nothing is decoded for the answer.
    return id == defaultId() || ! isKnownId (id);
}

juce::Image CustomImageLibrary::decodeDefaultImage() const
{
    const auto& first = stockEntries.front();
    if (! MachineAssets::loaded())
        return {};
    return first.decoder ? first.decoder() : (first.assetImage ? first.assetImage() : juce::Image());
}

const juce::Image& CustomImageLibrary::imageFor (const juce::String& id)
{
    refreshForUnlisted (id);
    if (id == defaultId() || ! isKnownId (id))
        return defaultImage();
    if (id != cachedId)
    {
        // The id is noted even if decoding fails, so a broken picture is tried once and not at
        // every call. The returned reference may point at cachedImage, whose content changes when
        // another id is asked for.
        cachedId = id;
        cachedImage = loadImage (id);
    }
    return cachedImage.isValid() ? cachedImage : defaultImage();
}

juce::String CustomImageLibrary::resolveId (const juce::String& id)
{
    refreshForUnlisted (id);
    if (id == defaultId() || ! isKnownId (id))
        return defaultId();
    // Called for its effect on the cache: the picture is decoded here, and a following imageFor
    // with the same id finds it ready. A null result in the cache means the default id.
    imageFor (id);
    return cachedId == id && cachedImage.isValid() ? id : defaultId();
}

TextureSettings CustomImageLibrary::textureSettingsFor (const juce::String& id) const
{
    if (const auto* custom = findCustom (id))
        return custom->settings;
    return {};
}
bool CustomImageLibrary::setTextureSettings (const juce::String& id, TextureSettings settings, bool persist)
{
    // Has to come before the search, because a reload replaces the entries. It also brings in what
    // another instance saved, which writing the whole list would otherwise wipe out.
    if (persist)
        refreshIfChanged();
    auto found = std::find_if (customEntries.begin(), customEntries.end(), [&id] (const CustomImageEntry& e)
                               { return e.id == id; });
    if (found == customEntries.end())
        return false;
    // Values that are not finite become the neutral ones, brightness 1 and blur 0; others are
    // clamped, so a blur of 1.5 becomes 1 and -0.2 becomes 0.
    settings.brightness = std::isfinite (settings.brightness) ? juce::jlimit (0.0f, 1.0f, settings.brightness) : 1.0f;
    settings.blur = std::isfinite (settings.blur) && settings.blur > 0.0f ? juce::jmin (settings.blur, 1.0f) : 0.0f;
    found->settings = settings;
    // Without persisting, the change lives in memory only and the next reload replaces it with the
    // saved style. If the write fails, the new style still stays in memory.
    return ! persist || writeIndex (customEntries);
}

std::vector<ImageEntryInfo> CustomImageLibrary::listEntries() const
{
    std::vector<ImageEntryInfo> entries;
    for (const auto& stock : stockEntries)
        entries.push_back ({ stock.id, stock.name, false });
    for (const auto& custom : customEntries)
        entries.push_back ({ custom.id, custom.name, true });
    return entries;
}

juce::Image CustomImageLibrary::thumbnailFor (const juce::String& id)
{
    if (! isKnownId (id))
        return {};
    if (const auto found = thumbnails.find (id); found != thumbnails.end())
        return found->second;

    juce::Image source;
    // Uses a picture that is already decoded where there is one. Otherwise loadImage leaves
    // cachedImage in place, so filling the picker does not push out the chosen picture.
    if (id == defaultId())
        source = defaultImage();
    else if (id == cachedId && cachedImage.isValid())
        source = cachedImage;
    else
        source = loadImage (id);
    // Nothing is kept for a null picture, so a later call tries again, for instance once the
    // assets are loaded.
    if (! source.isValid())
        return {};

    const auto w = source.getWidth();
    const auto h = source.getHeight();
    // The larger ratio makes the crop fill the thumbnail. For 1920 x 1080 the ratios are 52/1080 =
    // 0.048 and 96/1920 = 0.05; with 0.05 the crop is 1920 x 1040, starting 20 pixels down, and
    // shrinks to 96 x 52.
    const auto s = std::max (thumbnailHeight / static_cast<double> (h), thumbnailWidth / static_cast<double> (w));
    const auto cropW = std::min (w, std::max (1, juce::roundToInt (thumbnailWidth / s)));
    const auto cropH = std::min (h, std::max (1, juce::roundToInt (thumbnailHeight / s)));
    auto thumbnail = cropW == w && cropH == h ? source : source.getClippedImage ({ (w - cropW) / 2, (h - cropH) / 2, cropW, cropH });
    if (thumbnail.getWidth() != thumbnailWidth || thumbnail.getHeight() != thumbnailHeight)
        thumbnail = thumbnail.rescaled (thumbnailWidth, thumbnailHeight, juce::Graphics::highResamplingQuality);
    thumbnails[id] = thumbnail;
    return thumbnail;
}

// Takes the list as an argument, so import and removal can write a changed copy and adopt it only
// once it is on disk.
bool CustomImageLibrary::writeIndex (const std::vector<CustomImageEntry>& entries)
{
    juce::Array<juce::var> array;
    for (const auto& entry : entries)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("id", entry.id);
        object->setProperty ("name", entry.name);
        object->setProperty ("file", entry.file);
        if (hasTextureSettings)
        {
            object->setProperty ("fit", entry.settings.fit == 1 ? "tile" : "cover");
            object->setProperty ("textured", entry.settings.textured);
            object->setProperty ("brightness", static_cast<double> (entry.settings.brightness));
            object->setProperty ("blur", static_cast<double> (entry.settings.blur));
        }
        // The var takes over the object by reference count, hence the release.
        array.add (juce::var (object.release()));
    }
    // Written beside the index and moved over it, so another instance never reads half a file.
    const auto index = indexFile();
    const juce::TemporaryFile temporary (index, juce::TemporaryFile::useHiddenFile);
    if (! temporary.getFile().appendText (juce::JSON::toString (juce::var (array), false), false, false, "\r\n") || ! temporary.overwriteTargetFileWithTemporary())
        return false;
    // Notes the stamp of this write, so the next refresh does not take it for another instance's
    // and reload.
    indexModifiedTime = index.getLastModificationTime().toMilliseconds();
    indexSize = index.getSize();
    return true;
}

ImageImportResult CustomImageLibrary::importImage (juce::InputStream& input, const juce::String& name)
{
    const juce::String tooLarge ("That image is too large (64 MB max).");
    // A stream that does not know its length reports a negative one and passes here; the read
    // below then sets the limit.
    if (input.getTotalLength() > maxImportBytes)
        return { false, tooLarge, {} };
    juce::MemoryBlock bytes;
    // Asks for one byte more than allowed, to tell a full 67108864 bytes, which is accepted, from
    // anything longer.
    if (input.readIntoMemoryBlock (bytes, maxImportBytes + 1) > static_cast<size_t> (maxImportBytes))
        return { false, tooLarge, {} };

    auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return { false, "That file could not be read as an image.", {} };

    // Scales both sides by the same factor: 7680 x 4320 becomes 3840 x 2160. The lower bound of 1
    // keeps a very thin picture from losing a side.
    const auto longer = std::max (image.getWidth(), image.getHeight());
    if (longer > maxImportSide)
        image = image.rescaled (std::max (1, juce::roundToInt (image.getWidth() * static_cast<double> (maxImportSide) / longer)),
                                std::max (1, juce::roundToInt (image.getHeight() * static_cast<double> (maxImportSide) / longer)),
                                juce::Graphics::highResamplingQuality);

    // JPEG has no transparency, so clear parts are laid over black. The new image is not cleared
    // when made, so the fill is needed for defined pixels too.
    juce::Image flat (juce::Image::RGB, image.getWidth(), image.getHeight(), false);
    {
        juce::Graphics g (flat);
        g.fillAll (juce::Colour (0xff000000));
        g.setOpacity (1.0f);
        g.drawImageAt (image, 0, 0);
    }

    if (! folder.isDirectory() && ! folder.createDirectory())
        return { false, "Could not create the " + kindWord + "s folder.", {} };
    // Before the list is copied below, so that entries another instance added are written back
    // with the new one.
    refreshIfChanged();

    const auto id = customPrefix + juce::Uuid().toString().toLowerCase();
    const auto displayName = name.trim().isEmpty() ? juce::String ("Custom") : name.trim();
    const auto fileName = id + ".jpg";
    const auto target = folder.getChildFile (fileName);
    bool written = false;
    {
        // The inner scope closes the stream before the file is deleted or listed.
        juce::FileOutputStream out (target, 16384);
        if (out.openedOk())
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.9f);
            written = jpeg.writeImageToStream (flat, out);
            // Flushed before the status is read, since a full disk may show only when the buffer
            // is written out.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    if (! written)
    {
        target.deleteFile();
        return { false, "Could not save the " + kindWord + " image.", {} };
    }

    auto entries = customEntries;
    entries.push_back ({ id, displayName, fileName, {} });
    if (! writeIndex (entries))
    {
        // The picture goes again when it could not be listed, as no entry would lead to it.
        target.deleteFile();
        return { false, "Could not update the " + kindWord + "s index.", {} };
    }
    customEntries = std::move (entries);
    return { true, {}, id };
}

RemoveResult CustomImageLibrary::removeCustom (const juce::String& id)
{
    refreshIfChanged();
    const auto* entry = findCustom (id);
    if (entry == nullptr)
        return { false, "No such custom " + kindWord + "." };
    // Taken now, because the entry pointer dies when customEntries is replaced below.
    const auto file = folder.getChildFile (entry->file);

    auto entries = customEntries;
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&id] (const CustomImageEntry& e)
                                   { return e.id == id; }),
                   entries.end());
    // The index is written before the picture is deleted: if the write fails, the entry and its
    // file are both still there.
    if (! writeIndex (entries))
        return { false, "Could not update the " + kindWord + "s index." };
    customEntries = std::move (entries);
    file.deleteFile();
    // Removal does not go through reload, so the cached picture and the thumbnail are dropped
    // here.
    if (cachedId == id)
    {
        cachedId.clear();
        cachedImage = {};
    }
    thumbnails.erase (id);
    return { true, {} };
}
} // namespace tulo
