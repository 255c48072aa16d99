/*
 * Opens a legacy project, a zip with a "config.json", and turns it into a bundle. The file variant
 * loads the bytes and hands them to the in-memory one, which guards and parses the JSON, picks an
 * importer by the keys it finds and fills in the bundle's header fields once that importer has
 * succeeded.
 */
#include "project/document/LegacyProjectImport.h"

#include "project/document/LegacyImportBlocks.h"
#include "project/format/ContainerLimits.h"
#include "project/format/JsonTextGuard.h"
#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    const juce::String kUnparseable { "Bad legacy project\n(config.json unparseable)" };
    const juce::String kUnrecognised { "Unrecognized legacy\nproject format" };
} // namespace

LoadResult importLegacyProjectFile (const juce::File& file, ProjectBundle& bundle, juce::StringArray* report)
{
    if (! file.existsAsFile())
        return LoadResult::failure ("File not found:\n" + file.getFileName());

    // No container of ours may hold more than this, so a larger file is never read into memory.
    juce::MemoryBlock bytes;
    if (file.getSize() > ContainerLimits::maxContainerBytes || ! file.loadFileAsData (bytes))
        return LoadResult::failure ("Cannot read " + file.getFileName());

    return importLegacyProject (bytes, bundle, report);
}

LoadResult importLegacyProject (const juce::MemoryBlock& bytes, ProjectBundle& bundle, juce::StringArray* report)
{
    // The archive reads `bytes` in place, so the block must stay alive and unchanged until this
    // returns.
    ContainerZip archive (std::make_unique<juce::MemoryInputStream> (bytes, false));
    if (archive.getNumEntries() == 0)
        return LoadResult::failure ("Not a legacy project\n(empty container)");

    const auto configIndex = archive.indexOf ("config.json");
    if (configIndex < 0)
        return LoadResult::failure ("Not a legacy project\n(no config.json)");

    juce::MemoryBlock configBytes;
    if (! readZipEntry (archive, configIndex, configBytes).ok)
        return LoadResult::failure ("Cannot read config.json");

    // The guards first: the framework's parser recurses and overflows on hostile text, and
    // its string class expects valid UTF-8.
    const auto* utf8 = static_cast<const char*> (configBytes.getData());
    const auto utf8Bytes = static_cast<int> (configBytes.getSize());
    if (! juce::CharPointer_UTF8::isValidString (utf8, utf8Bytes))
        return LoadResult::failure (kUnparseable);
    const auto text = juce::String::fromUTF8 (utf8, utf8Bytes);
    juce::var config;
    // The order matters: the parser runs only on text that passed the limits, and `config` is
    // inspected only once parsing has succeeded.
    if (checkJsonTextLimits (text).isNotEmpty() || juce::JSON::parse (text, config).failed() || ! config.isObject()
        || config.isArray())
        return LoadResult::failure (kUnparseable);

    juce::StringArray discarded;
    auto& lines = report != nullptr ? *report : discarded;
    LoadResult result;
    // A "version" key selects the third generation. Each branch then asks for the keys its
    // generation must have, so an unrelated JSON object is refused before an importer gets the
    // bundle.
    if (legacyHas (config, "version"))
    {
        if (! legacyHas (config, "uiState") || ! legacyHas (config, "sequencer"))
            return LoadResult::failure (kUnrecognised);
        result = import3rdGen (config, archive, bundle, lines);
    }
    else
    {
        if (! legacyHas (config, "pads") || ! legacyHas (config, "sequences") || legacyHas (config, "uiState"))
            return LoadResult::failure (kUnrecognised);
        result = import2ndGen (config, archive, bundle, lines);
    }
    if (! result.ok)
        return result;

    // Format 3: the reader brings the tree up to date and repairs it when it is applied.
    bundle.formatVersion = 3;
    bundle.minReaderVersion = 4;
    bundle.engineRate = 0.0;
    bundle.embedSettings = false;
    // Read after the importer, which fills the state. A tree without that child gives an empty
    // name.
    bundle.name = bundle.state.getChildWithName (ids::metadata)[ids::name].toString();
    // Nothing here reads these bytes any more, so they are moved; the bundle keeps the JSON as it
    // stood in the archive.
    bundle.legacyConfigJson = std::move (configBytes);
    return LoadResult::success();
}
} // namespace tulo::project
