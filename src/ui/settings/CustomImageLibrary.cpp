#include "CustomImageLibrary.h"

#include "EmbeddedResources.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::String customPrefix ("custom-");

    juce::Image decodeResource (const char* resource)
    {
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (resource, size);
        return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
    }

    bool isBareFileName (const juce::String& name)
    {
        return name.isNotEmpty() && ! name.containsAnyOf ("/\\:") && name != "." && name != "..";
    }

    /** A finite number, clamped to 0..1; anything else leaves the value. */
    void readUnit (const juce::var& value, float& into)
    {
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return;
        const auto number = static_cast<double> (value);
        if (std::isfinite (number))
            into = static_cast<float> (juce::jlimit (0.0, 1.0, number));
    }

    TextureSettings readSettings (const juce::var& element)
    {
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
    jassert (! stockEntries.empty());
    reload();
}

std::unique_ptr<CustomImageLibrary> CustomImageLibrary::makeBackgroundLibrary (const juce::File& libraryFolder)
{
    std::vector<StockImageEntry> stock {
        { "wood", "Wooden Table", []() -> const juce::Image&
          { return MachineAssets::machineviewbackground(); },
          {} },
        { "stone", "Stone", {}, []
          { return decodeResource ("stonebackground_jpg"); } },
        { "marble", "Marble", {}, []
          { return decodeResource ("marblebackground_jpg"); } },
    };
    return std::make_unique<CustomImageLibrary> (libraryFolder, std::move (stock), "backgrounds.json", "background", false);
}

std::unique_ptr<CustomImageLibrary> CustomImageLibrary::makeTextureLibrary (const juce::File& libraryFolder)
{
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
    indexModifiedTime = isFile ? index.getLastModificationTime().toMilliseconds() : 0;
    indexSize = isFile ? index.getSize() : -1;

    if (isFile)
        if (const auto parsed = juce::JSON::parse (index.loadFileAsString()); parsed.isArray())
            for (const auto& element : *parsed.getArray())
            {
                const auto id = element.getProperty ("id", {}).toString();
                const auto name = element.getProperty ("name", {}).toString();
                const auto file = element.getProperty ("file", {}).toString();
                if (! id.startsWith (customPrefix) || findCustom (id) != nullptr || ! isBareFileName (file) || ! folder.getChildFile (file).existsAsFile())
                    continue;
                customEntries.push_back ({ id, name.isEmpty() ? juce::String ("Custom") : name, file, hasTextureSettings ? readSettings (element) : TextureSettings() });
            }

    if (cachedId.isNotEmpty() && ! isKnownId (cachedId))
    {
        cachedId.clear();
        cachedImage = {};
    }
}

void CustomImageLibrary::refreshIfChanged()
{
    const auto index = indexFile();
    const bool isFile = index.existsAsFile();
    const auto time = isFile ? index.getLastModificationTime().toMilliseconds() : 0;
    const auto size = isFile ? index.getSize() : -1;
    if (time != indexModifiedTime || size != indexSize)
        reload();
}

void CustomImageLibrary::refreshForUnlisted (const juce::String& id)
{
    if (id.startsWith (customPrefix) && ! isKnownId (id))
        refreshIfChanged();
}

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
    static const juce::Image none;
    const auto& first = stockEntries.front();
    return MachineAssets::loaded() && first.assetImage ? first.assetImage() : none;
}

const juce::Image& CustomImageLibrary::imageFor (const juce::String& id)
{
    refreshForUnlisted (id);
    if (id == defaultId() || ! isKnownId (id))
        return defaultImage();
    if (id != cachedId)
    {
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
    imageFor (id);
    return cachedId == id && cachedImage.isValid() ? id : defaultId();
}

TextureSettings CustomImageLibrary::textureSettingsFor (const juce::String& id) const
{
    if (const auto* custom = findCustom (id))
        return custom->settings;
    return {};
}
} // namespace tulo
