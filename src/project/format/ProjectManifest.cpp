/*
 * Turns a project bundle into the JSON of project.json and back. On the way out,
 * `writeProjectJson` builds one tree of JSON objects and hands each pad, base, edit list and
 * receipt to its own writer. On the way in, `readProjectJson` parses the text, refuses files that
 * are not readable projects, and gathers the rest through matching readers into a local struct.
 * The bundle is changed only after the last check has passed. Damage limited to one pad's audio
 * description is recorded on that pad instead of failing the load. The `readJson...` helpers turn
 * missing, mistyped or out-of-range numbers into fallbacks.
 */
#include "project/format/ProjectManifest.h"

#include "project/format/ContainerLimits.h"
#include "project/format/FormatHelpers.h"
#include "project/format/JsonTextGuard.h"
#include "project/format/StateTreeJson.h"

#include <cmath>
#include <limits>

namespace tulo::project
{
namespace
{
    using Key = RenderVariantKey;

    namespace keys
    {
        // Readers and writers share these keys, so each property is spelled in one place. The
        // quoted texts are part of the saved format: changing one makes that property read as
        // missing in projects already on disk.
        const juce::Identifier format { "format" }, formatVersion { "formatVersion" }, minReaderVersion { "minReaderVersion" },
            app { "app" }, name { "name" }, version { "version" }, build { "build" }, createdAt { "createdAt" },
            modifiedAt { "modifiedAt" }, embedSettings { "embedSettings" }, engineRate { "engineRate" }, pads { "pads" },
            state { "state" }, bank { "bank" }, pad { "pad" }, audio { "audio" }, sourceRate { "sourceRate" },
            bitDepth { "bitDepth" }, channels { "channels" }, lengthSamples { "lengthSamples" }, crc32 { "crc32" },
            gainShift { "gainShift" }, isProcessed { "isProcessed" }, edits { "edits" }, source { "source" },
            liveSampled { "liveSampled" }, layers { "layers" }, receipt { "receipt" }, base { "base" }, hash { "hash" },
            bytes { "bytes" }, k { "k" }, db { "db" }, nomk { "nomk" }, permille { "permille" }, algo { "algo" },
            cycleMs { "cycleMs" }, mono { "mono" }, s { "s" }, e { "e" }, i { "i" }, gen { "gen" };
        // Optional at the root: the writer leaves it out when the value is empty, and a missing
        // key reads back as an empty string.
        const juce::Identifier recoveryOf { "recoveryOf" };
    } // namespace keys

    // Written for each pad and the one depth `readPad` accepts; a pad with another value keeps its
    // record but has its audio marked invalid.
    constexpr int kStoredBitDepth = 24;

    // Puts a new object into `holder` and returns a plain pointer for filling it. The pointer owns
    // nothing, so it may be used only while `holder` or a copy of it is alive.
    juce::DynamicObject* newObject (juce::var& holder)
    {
        auto* object = new juce::DynamicObject();
        holder = juce::var (object);
        return object;
    }

    // A missing key gives a void var, so callers need no separate check: it reads as an empty
    // string, a null object or array pointer, or the fallback of the number readers.
    juce::var member (const juce::DynamicObject& object, const juce::Identifier& key) { return object.getProperty (key); }

    // Clamps rather than rejects: a missing or unreadable shift becomes 0, a negative one also 0,
    // and one above the limit becomes `maxGainShift`.
    int readGainShift (const juce::var& value) { return juce::jlimit (0, ContainerLimits::maxGainShift, readJsonInt (value, 0)); }

    // Precondition: `record.base` holds a value, since it is dereferenced unchecked; `writePad`
    // tests it before calling. The entry path comes from the owning pad, not from the base.
    juce::var writeBase (const PadAudioRecord& record)
    {
        const auto& base = *record.base;
        juce::var result;
        auto* object = newObject (result);
        object->setProperty (keys::audio, record.baseEntryPath());
        object->setProperty (keys::sourceRate, base.sourceRate);
        object->setProperty (keys::lengthSamples, base.lengthSamples);
        object->setProperty (keys::crc32, hex8 (base.crc32));
        object->setProperty (keys::gainShift, base.gainShift);
        object->setProperty (keys::layers, writeEditLayers (base.layers));
        if (base.receipt.has_value())
            object->setProperty (keys::receipt, writeReceipt (*base.receipt));
        return result;
    }

    // Optional parts are left out rather than written as null. This matters for the receipt,
    // because `readPad` takes a receipt key that is present but unreadable as damage, and an
    // absent one as simply no receipt.
    juce::var writePad (const PadAudioRecord& record)
    {
        juce::var result;
        auto* object = newObject (result);
        object->setProperty (keys::bank, record.bank);
        object->setProperty (keys::pad, record.pad);
        object->setProperty (keys::audio, record.audioEntryPath());
        object->setProperty (keys::engineRate, record.engineRate);
        object->setProperty (keys::sourceRate, record.sourceRate);
        object->setProperty (keys::bitDepth, kStoredBitDepth);
        object->setProperty (keys::channels, static_cast<juce::int64> (record.channels));
        object->setProperty (keys::lengthSamples, record.lengthSamples);
        object->setProperty (keys::crc32, hex8 (record.crc32));
        object->setProperty (keys::gainShift, record.gainShift);
        object->setProperty (keys::isProcessed, true);

        juce::var edits;
        auto* editsObject = newObject (edits);
        editsObject->setProperty (keys::source, record.source);
        editsObject->setProperty (keys::liveSampled, record.liveSampled);
        editsObject->setProperty (keys::layers, writeEditLayers (record.edits.layers));
        // Copying a var that holds an object shares the object, so `edits` and the pad refer to
        // the same one from here on.
        object->setProperty (keys::edits, edits);

        if (record.receipt.has_value())
            object->setProperty (keys::receipt, writeReceipt (*record.receipt));
        if (record.base.has_value())
            object->setProperty (keys::base, writeBase (record));
        return result;
    }

    // Needs `owner` to have its bank and pad filled in already, because the expected entry path is
    // derived from the owner. A bad receipt keeps the base but marks its audio invalid; a wrong
    // path gives no base at all.
    std::optional<BaseAudioRecord> readBase (const juce::DynamicObject& object, const PadAudioRecord& owner)
    {
        BaseAudioRecord base;
        base.sourceRate = readJsonDouble (member (object, keys::sourceRate), 0.0);
        base.lengthSamples = readJsonInt64 (member (object, keys::lengthSamples));
        base.crc32 = hexValue32 (member (object, keys::crc32).toString());
        base.gainShift = readGainShift (member (object, keys::gainShift));
        base.layers = readEditLayers (member (object, keys::layers));

        if (object.hasProperty (keys::receipt))
        {
            base.receipt = readReceipt (member (object, keys::receipt));
            if (! base.receipt.has_value())
            {
                base.audioInvalid = true;
                base.audioProblem = "bad receipt";
            }
        }

        // Stricter than the same test in `readPad`: a base whose path differs is dropped whole,
        // and the pad then loads as one without a base.
        if (member (object, keys::audio).toString() != owner.baseEntryPath())
            return std::nullopt;

        return base;
    }

    // Returns nothing only when the bank or pad number is unusable. Other damage leaves a record
    // with `audioInvalid` set and a reason in `audioProblem`, so the pad's edits and other fields
    // still reach the bundle.
    std::optional<PadAudioRecord> readPad (const juce::DynamicObject& object)
    {
        PadAudioRecord record;
        // The fallback of -1 lies outside the valid range, so a missing or mistyped bank or pad
        // number is refused below instead of passing as number 0.
        record.bank = readJsonInt (member (object, keys::bank), -1);
        record.pad = readJsonInt (member (object, keys::pad), -1);
        record.engineRate = readJsonDouble (member (object, keys::engineRate), 0.0);
        record.sourceRate = readJsonDouble (member (object, keys::sourceRate), 0.0);
        // A negative count is no count: the field is unsigned in memory.
        record.channels = static_cast<juce::uint32> (juce::jmax (0, readJsonInt (member (object, keys::channels), 0)));
        record.lengthSamples = readJsonInt64 (member (object, keys::lengthSamples));
        record.crc32 = hexValue32 (member (object, keys::crc32).toString());
        record.gainShift = readGainShift (member (object, keys::gainShift));

        // Banks run from 0 to 3 and pads from 0 to 7, which gives 32 places. Bank 3 with pad 7 is
        // accepted, bank 4 with pad 0 is not. The test comes before the entry path is derived from
        // these numbers.
        if (record.bank < 0 || record.bank > 3 || record.pad < 0 || record.pad > 7)
            return std::nullopt;

        const auto audioPath = member (object, keys::audio).toString();
        if (audioPath != record.audioEntryPath())
        {
            record.audioInvalid = true;
            record.audioProblem = "manifest audio path '" + audioPath + "' is not the canonical '" + record.audioEntryPath() + "'";
        }

        // A missing depth reads as 0 and so fails too. When the path was also wrong, this message
        // replaces the earlier one.
        if (readJsonInt (member (object, keys::bitDepth), 0) != kStoredBitDepth)
        {
            record.audioInvalid = true;
            record.audioProblem = "manifest bitDepth is not 24";
        }

        // The var returned by `member` is gone after this line, but the pointer stays good because
        // the parent object still holds a reference to the same edits object.
        if (const auto* edits = member (object, keys::edits).getDynamicObject())
        {
            record.source = member (*edits, keys::source).toString();
            record.liveSampled = readJsonBool (member (*edits, keys::liveSampled));
            record.edits.layers = readEditLayers (member (*edits, keys::layers));
        }

        if (object.hasProperty (keys::receipt))
        {
            record.receipt = readReceipt (member (object, keys::receipt));
            // An audio problem found earlier keeps its message; the receipt is reported only when
            // it is the first thing wrong.
            if (! record.receipt.has_value() && ! record.audioInvalid)
            {
                record.audioInvalid = true;
                record.audioProblem = "bad receipt";
            }
        }

        // Comes last because `readBase` compares against a path derived from the record, which
        // must be filled in by then.
        if (const auto* base = member (object, keys::base).getDynamicObject())
            record.base = readBase (*base, record);

        return record;
    }

    /** Everything `readProjectJson` moves into the bundle, built before anything is moved. */
    struct ManifestFields
    {
        int formatVersion = kProjectFormatVersion;
        int minReaderVersion = kProjectFormatVersion;
        juce::String appName, appVersion, appBuild, name, createdAt, modifiedAt;
        bool embedSettings = false;
        double engineRate = 0.0;
        juce::String recoveryOf;
        juce::ValueTree state;
        std::vector<PadAudioRecord> pads;
    };

    // Writes the fields that depend on this layer alone. Normalize, reverse and no-make-up layers
    // need nothing beyond their kind. An input gain gets its other fields in `writeEditLayers`,
    // since they depend on the layer that follows.
    void setLayer (juce::DynamicObject& object, const EditLayer& layer)
    {
        // The kind name is looked up by the layer's position in the variant, so the order of
        // alternatives in `EditLayer` must match the name table in `editKindName`.
        object.setProperty (keys::k, editKindName (static_cast<int> (layer.index())));

        if (const auto* stretch = std::get_if<Key::TimeStretch> (&layer))
        {
            object.setProperty (keys::permille, stretch->permille);
            object.setProperty (keys::algo, stretch->s950 ? "v" : "c");
            // Null stands for no cycle. The reader sets `hasCycle` only for a number, so a real
            // cycle of 0 stays distinct from none.
            object.setProperty (keys::cycleMs, stretch->hasCycle ? juce::var (stretch->cycleMs) : juce::var());
            object.setProperty (keys::mono, stretch->mono);
        }
        else if (const auto* truncate = std::get_if<Key::Truncate> (&layer))
        {
            object.setProperty (keys::s, truncate->start);
            object.setProperty (keys::e, truncate->end);
        }
        else if (const auto* trim = std::get_if<Key::Trim> (&layer))
        {
            object.setProperty (keys::s, trim->start);
            object.setProperty (keys::e, trim->end);
        }
        else if (const auto* chop = std::get_if<Key::Chop> (&layer))
        {
            object.setProperty (keys::i, chop->index);
            object.setProperty (keys::s, chop->start);
            object.setProperty (keys::e, chop->end);
        }
        else if (const auto* resample = std::get_if<Key::Resample> (&layer))
        {
            object.setProperty (keys::gen, resample->generation);
        }
    }
} // namespace

juce::String editKindName (int kind)
{
    // Indexed by variant position: 0 gives "norm", 2 gives "ig", 8 gives "rs". Reordering the
    // table or the variant would save layers under the wrong kind. `readEditLayers` compares
    // against these same texts, so a new kind needs an entry here and a branch there.
    static const char* const names[] = { "norm", "rev", "ig", "nomk", "ts", "trunc", "trim", "chop", "rs" };
    return juce::isPositiveAndBelow (kind, static_cast<int> (std::size (names))) ? juce::String (names[kind]) : juce::String();
}

// The record count can be lower than the layer count. Layers of gain, no-make-up and reverse
// become two records: an "ig" with `nomk` true, then a "rev". `readEditLayers` expands them back
// to three.
juce::var writeEditLayers (const std::vector<EditLayer>& layers)
{
    juce::Array<juce::var> records;

    for (size_t index = 0; index < layers.size(); ++index)
    {
        juce::var record;
        auto* object = newObject (record);
        setLayer (*object, layers[index]);

        if (const auto* gain = std::get_if<Key::InputGain> (&layers[index]))
        {
            // A no-make-up token right behind a gain token is part of the gain's record.
            const auto nextIsNoMakeup = index + 1 < layers.size() && std::holds_alternative<Key::NoMakeup> (layers[index + 1]);
            object->setProperty (keys::db, gain->gainDb);
            object->setProperty (keys::nomk, nextIsNoMakeup);
            // Skips the token just folded into the gain's record; without this it would be written
            // again as a "nomk" record and read back as two.
            if (nextIsNoMakeup)
                ++index;
        }

        records.add (record);
    }

    return records;
}

// Anything but an array gives an empty list. Elements that are not objects, and kinds with no
// branch below, add no layer, while the others keep their order.
std::vector<EditLayer> readEditLayers (const juce::var& value)
{
    std::vector<EditLayer> layers;
    const auto* records = value.getArray();
    if (records == nullptr)
        return layers;

    for (const auto& element : *records)
    {
        const auto* object = element.getDynamicObject();
        if (object == nullptr)
            continue;

        const auto kind = member (*object, keys::k).toString();
        auto read = [object] (const juce::Identifier& key, int fallback)
        { return readJsonInt (member (*object, key), fallback); };

        if (kind == "norm")
            layers.emplace_back (Key::Normalize {});
        else if (kind == "rev")
            layers.emplace_back (Key::Reverse {});
        else if (kind == "nomk")
            layers.emplace_back (Key::NoMakeup {});
        else if (kind == "ig")
        {
            // One record can yield two layers: `db` -3 with `nomk` true gives a gain of -3
            // followed directly by a no-make-up token, the order the writer folded them from.
            layers.emplace_back (Key::InputGain { read (keys::db, 0) });
            if (readJsonBool (member (*object, keys::nomk)))
                layers.emplace_back (Key::NoMakeup {});
        }
        else if (kind == "ts")
        {
            Key::TimeStretch stretch;
            // A missing or unreadable value falls back to 1000.
            stretch.permille = read (keys::permille, 1000);
            stretch.s950 = member (*object, keys::algo).toString() == "v";
            const auto cycle = member (*object, keys::cycleMs);
            stretch.hasCycle = cycle.isInt() || cycle.isInt64() || cycle.isDouble();
            stretch.cycleMs = stretch.hasCycle ? readJsonInt (cycle, 0) : 0;
            stretch.mono = readJsonBool (member (*object, keys::mono));
            layers.emplace_back (stretch);
        }
        else if (kind == "trunc")
            layers.emplace_back (Key::Truncate { read (keys::s, 0), read (keys::e, 0) });
        else if (kind == "trim")
            layers.emplace_back (Key::Trim { read (keys::s, 0), read (keys::e, 0) });
        else if (kind == "chop")
            layers.emplace_back (Key::Chop { read (keys::i, 1), read (keys::s, 0), read (keys::e, 0) });
        else if (kind == "rs")
            layers.emplace_back (Key::Resample { read (keys::gen, 0) });
    }

    return layers;
}

juce::var writeReceipt (const Receipt& receipt)
{
    juce::var result;
    auto* object = newObject (result);
    object->setProperty (keys::hash, receipt.hash);
    object->setProperty (keys::bytes, receipt.bytes);
    return result;
}

// Gives nothing unless the value is an object whose hash is a string in content hash form. The
// byte count is not a condition: a missing or unreadable one reads as 0.
std::optional<Receipt> readReceipt (const juce::var& value)
{
    const auto* object = value.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    const auto hash = member (*object, keys::hash);
    if (! hash.isString() || ! isContentHashText (hash.toString()))
        return std::nullopt;

    return Receipt { hash.toString(), readJsonInt64 (member (*object, keys::bytes)) };
}

// Accepts the three numeric kinds a var can hold. Text is not converted, so "44100" in quotes
// gives the fallback, as do NaN and infinity.
double readJsonDouble (const juce::var& value, double fallback)
{
    if (value.isInt())
        return static_cast<int> (value);
    if (value.isInt64())
        return static_cast<double> (static_cast<juce::int64> (value));
    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);
        return std::isfinite (number) ? number : fallback;
    }
    return fallback;
}

juce::int64 readJsonInt64 (const juce::var& value)
{
    if (value.isInt())
        return static_cast<int> (value);
    if (value.isInt64())
        return static_cast<juce::int64> (value);
    if (value.isDouble())
    {
        const auto number = std::trunc (static_cast<double> (value));
        // The upper test must be strict: 2^63 is exact as a double but one more than the largest
        // 64-bit integer, and converting it would be undefined. The lower bound, -2^63, does fit
        // and is let through.
        constexpr auto limit = 9223372036854775808.0; // 2^63
        if (std::isfinite (number) && number >= -limit && number < limit)
            return static_cast<juce::int64> (number);
    }
    return 0;
}

// Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. A number outside the int range
// gives the fallback rather than wrapping or clamping: 2147483648 with a fallback of 0 gives 0.
int readJsonInt (const juce::var& value, int fallback)
{
    constexpr auto lowest = static_cast<juce::int64> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<juce::int64> (std::numeric_limits<int>::max());

    if (value.isInt())
        return static_cast<int> (value);
    if (value.isInt64())
    {
        const auto wide = static_cast<juce::int64> (value);
        return wide >= lowest && wide <= highest ? static_cast<int> (wide) : fallback;
    }
    if (value.isDouble())
    {
        const auto number = std::trunc (static_cast<double> (value));
        return std::isfinite (number) && number >= static_cast<double> (lowest) && number <= static_cast<double> (highest)
                   ? static_cast<int> (number)
                   : fallback;
    }
    return fallback;
}

// Numbers count as true unless they are zero. Everything else, including a missing value and the
// text "true", is false.
bool readJsonBool (const juce::var& value)
{
    if (value.isBool())
        return static_cast<bool> (value);
    if (value.isInt())
        return static_cast<int> (value) != 0;
    if (value.isInt64())
        return static_cast<juce::int64> (value) != 0;
    if (value.isDouble())
        return static_cast<double> (value) != 0.0; // NaN counts as true
    return false;
}

juce::String newerReaderMessage (int minReaderVersion)
{
    return "Saved by newer Tulo\nneeds v" + juce::String (minReaderVersion) + ", reads v" + juce::String (kReaderVersion);
}

juce::var writeProjectJson (const ProjectBundle& bundle)
{
    juce::var result;
    auto* object = newObject (result);
    object->setProperty (keys::format, kProjectFormatTag);
    object->setProperty (keys::formatVersion, bundle.formatVersion);
    object->setProperty (keys::minReaderVersion, bundle.minReaderVersion);

    juce::var app;
    auto* appObject = newObject (app);
    appObject->setProperty (keys::name, bundle.appName);
    appObject->setProperty (keys::version, bundle.appVersion);
    appObject->setProperty (keys::build, bundle.appBuild);
    object->setProperty (keys::app, app);

    object->setProperty (keys::name, bundle.name);
    object->setProperty (keys::createdAt, bundle.createdAt);
    // A bundle with no modification time is written with its creation time in both fields.
    object->setProperty (keys::modifiedAt, bundle.modifiedAt.isNotEmpty() ? bundle.modifiedAt : bundle.createdAt);
    object->setProperty (keys::embedSettings, bundle.embedSettings);
    object->setProperty (keys::engineRate, bundle.engineRate);

    juce::Array<juce::var> pads;
    pads.ensureStorageAllocated (static_cast<int> (bundle.pads.size()));
    for (const auto& record : bundle.pads)
        pads.add (writePad (record));
    object->setProperty (keys::pads, std::move (pads));

    object->setProperty (keys::state, bundle.state.isValid() ? encodeTreeToJson (bundle.state) : juce::var());
    if (bundle.recoveryOf.isNotEmpty())
        object->setProperty (keys::recoveryOf, bundle.recoveryOf);
    return result;
}

juce::String projectJsonText (const ProjectBundle& bundle)
{
    return writeJsonText (writeProjectJson (bundle), true);
}

// On failure the bundle is left exactly as it was, because values collect in `fields` until no
// check remains. Only root-level problems fail the load; unusable pads are left out and the rest
// still load.
LoadResult readProjectJson (const juce::String& text, ProjectBundle& bundle)
{
    juce::var parsed;
    if (const auto parse = parseProjectFileJson (text, parsed); parse.failed())
        return LoadResult::failure ("project.json: " + parse.getErrorMessage());

    const auto* root = parsed.getDynamicObject();
    if (root == nullptr)
        return LoadResult::failure ("project.json: not a JSON object");

    if (member (*root, keys::format).toString() != kProjectFormatTag)
        return LoadResult::failure ("project.json: not a Tulo project (format tag missing)");

    ManifestFields fields;
    // The fallback of 0 turns a missing or mistyped version into one the next test refuses, since
    // valid versions start at 1.
    fields.formatVersion = readJsonInt (member (*root, keys::formatVersion), 0);
    fields.minReaderVersion = readJsonInt (member (*root, keys::minReaderVersion), 0);
    if (fields.formatVersion < 1 || fields.minReaderVersion < 1)
        return LoadResult::failure ("Bad project.json\nno formatVersion");
    // The file's minimum reader version decides, not its `formatVersion`, so a higher
    // `formatVersion` alone does not stop a project from opening.
    if (fields.minReaderVersion > kReaderVersion)
        return LoadResult::failure (newerReaderMessage (fields.minReaderVersion));

    if (const auto* app = member (*root, keys::app).getDynamicObject())
    {
        fields.appName = member (*app, keys::name).toString();
        fields.appVersion = member (*app, keys::version).toString();
        fields.appBuild = member (*app, keys::build).toString();
    }

    fields.name = member (*root, keys::name).toString();
    fields.createdAt = member (*root, keys::createdAt).toString();
    fields.modifiedAt = member (*root, keys::modifiedAt).toString();
    fields.embedSettings = readJsonBool (member (*root, keys::embedSettings));
    fields.engineRate = readJsonDouble (member (*root, keys::engineRate), 0.0);
    fields.recoveryOf = member (*root, keys::recoveryOf).toString();

    // Decoded before the pads and required: a project without a valid state tree is refused even
    // if its pads are readable.
    fields.state = decodeTreeFromJson (member (*root, keys::state));
    if (! fields.state.isValid())
        return LoadResult::failure ("project.json: `state` is missing or malformed");

    // A missing or mistyped `pads` value gives a project with no pads, not an error. Elements that
    // are not objects, or that `readPad` refuses, are skipped, so a position in this list need not
    // match the position in the file.
    if (const auto* pads = member (*root, keys::pads).getArray())
        for (const auto& element : *pads)
            if (const auto* object = element.getDynamicObject())
                if (auto record = readPad (*object))
                    fields.pads.push_back (std::move (*record));

    // No step below can refuse the project, so the bundle never ends up with a mix of old and new
    // fields from a failed check. New checks belong above this point.
    bundle.format = kProjectFormatTag;
    bundle.formatVersion = fields.formatVersion;
    bundle.minReaderVersion = fields.minReaderVersion;
    bundle.appName = fields.appName;
    bundle.appVersion = fields.appVersion;
    bundle.appBuild = fields.appBuild;
    bundle.name = fields.name;
    bundle.createdAt = fields.createdAt;
    bundle.modifiedAt = fields.modifiedAt;
    bundle.embedSettings = fields.embedSettings;
    bundle.engineRate = fields.engineRate;
    bundle.recoveryOf = fields.recoveryOf;
    bundle.state = std::move (fields.state);
    bundle.pads = std::move (fields.pads);
    // Keeps the text as it was passed in, not a fresh encoding of the fields, so it still shows
    // whatever the readers skipped or replaced.
    bundle.manifestText = text;
    return LoadResult::success();
}
} // namespace tulo::project
