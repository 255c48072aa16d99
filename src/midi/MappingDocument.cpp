#include "midi/MappingDocument.h"

#include "state/JsonTextLimits.h"

#include <cmath>
#include <limits>

namespace tulo::midimap
{
namespace
{
    namespace keys
    {
        const juce::Identifier v ("v");
        const juce::Identifier device ("device");
        const juce::Identifier routes ("routes");
        const juce::Identifier bindings ("bindings");
        const juce::Identifier channel ("channel");
        const juce::Identifier kind ("kind");
        const juce::Identifier instrumentPad ("instrumentPad");
        const juce::Identifier thru ("thru");
        const juce::Identifier messageClass ("class");
        const juce::Identifier number ("number");
        const juce::Identifier mode ("mode");
        const juce::Identifier relative ("relative");
        const juce::Identifier flags ("flags");
        const juce::Identifier target ("target");
        const juce::Identifier family ("family");
        const juce::Identifier slot ("slot");
        const juce::Identifier instanceId ("instanceId");
        const juce::Identifier paramKey ("paramKey");
    } // namespace keys

    constexpr int formatVersion = 1;
    constexpr std::uint8_t noPad = 255;

    bool isAbsent (const juce::var& value) { return value.isVoid() || value.isUndefined(); }

    bool takesNumber (std::uint8_t messageClass) noexcept { return messageClass <= 1; }

    std::optional<std::uint8_t> readKeywordField (const juce::var& object, const juce::Identifier& key, const KeywordTable& table)
    {
        const auto word = readStringField (object, key);
        if (! word.has_value())
            return {};
        return keywords::codeFor (table, *word);
    }

    juce::var makeArray (const std::vector<juce::var>& items)
    {
        juce::Array<juce::var> array;
        for (const auto& item : items)
            array.add (item);
        return array;
    }
} // namespace

namespace keywords
{
    const KeywordTable& routeKinds()
    {
        static const KeywordTable table { { "off", 0 }, { "padTrigger", 1 }, { "instrument", 2 }, { "controlBindings", 3 }, { "padTriggerAndControls", 4 } };
        return table;
    }

    const KeywordTable& thruBits()
    {
        static const KeywordTable table { { "notes", 1 }, { "controllers", 2 }, { "realtime", 4 } };
        return table;
    }

    const KeywordTable& messageClasses()
    {
        static const KeywordTable table { { "note", 0 }, { "controlChange", 1 }, { "programChange", 2 }, { "channelPressure", 3 }, { "pitchBend", 4 } };
        return table;
    }

    const KeywordTable& bindingModes()
    {
        static const KeywordTable table { { "absolute7Bit", 0 }, { "absolute14Bit", 1 }, { "relative", 2 }, { "toggle", 3 }, { "momentary", 4 }, { "trigger", 5 } };
        return table;
    }

    const KeywordTable& relativeEncodings()
    {
        static const KeywordTable table { { "twosComplement", 0 }, { "signMagnitude", 1 }, { "binaryOffset", 2 } };
        return table;
    }

    const KeywordTable& bindingFlags()
    {
        static const KeywordTable table { { "softTakeover", 1 }, { "isLsbHalf", 2 }, { "invert", 4 } };
        return table;
    }

    const KeywordTable& targetKinds()
    {
        static const KeywordTable table { { "positionalSlot", 1 }, { "stableIdentity", 2 } };
        return table;
    }

    const KeywordTable& surfaceFamilies()
    {
        static const KeywordTable table { { "button", 0 }, { "transport", 1 }, { "pad", 2 }, { "fader", 3 }, { "knob", 4 } };
        return table;
    }

    juce::String wordFor (const KeywordTable& table, std::uint8_t code)
    {
        for (const auto& keyword : table)
            if (keyword.code == code)
                return keyword.word;
        return {};
    }

    std::optional<std::uint8_t> codeFor (const KeywordTable& table, const juce::String& word)
    {
        for (const auto& keyword : table)
            if (word == keyword.word)
                return keyword.code;
        return {};
    }

    juce::var writeMask (const KeywordTable& table, std::uint8_t mask)
    {
        std::vector<juce::var> words;
        for (const auto& keyword : table)
            if ((mask & keyword.code) != 0)
                words.emplace_back (keyword.word);
        return makeArray (words);
    }

    std::optional<std::uint8_t> readMask (const KeywordTable& table, const juce::var& value)
    {
        if (isAbsent (value))
            return std::uint8_t { 0 };
        const auto* array = value.getArray();
        if (array == nullptr)
            return {};
        std::uint8_t mask = 0;
        for (const auto& element : *array)
        {
            if (! element.isString())
                return {};
            const auto code = codeFor (table, element.toString());
            if (! code.has_value())
                return {};
            mask = static_cast<std::uint8_t> (mask | *code);
        }
        return mask;
    }
} // namespace keywords

std::optional<juce::String> readStringField (const juce::var& object, const juce::Identifier& key)
{
    if (! object.isObject())
        return {};
    const auto& value = object[key];
    if (! value.isString())
        return {};
    return value.toString();
}

std::optional<std::int32_t> readIntField (const juce::var& object, const juce::Identifier& key)
{
    if (! object.isObject())
        return {};
    const auto& value = object[key];
    if (value.isInt() || value.isInt64())
    {
        const auto wide = static_cast<juce::int64> (value);
        return static_cast<std::int32_t> (juce::jlimit<juce::int64> (std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max(), wide));
    }
    if (value.isDouble())
    {
        const auto real = static_cast<double> (value);
        if (! std::isfinite (real))
            return {};
        // Out-of-range values saturate, so they fail every range test instead of wrapping into one.
        const auto whole = std::trunc (juce::jlimit (-2147483648.0, 2147483647.0, real));
        return static_cast<std::int32_t> (whole);
    }
    return {};
}

juce::var writeTarget (const ControlAddress& target)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (keys::kind, keywords::wordFor (keywords::targetKinds(), static_cast<std::uint8_t> (target.kind)));
    if (target.kind == ControlAddress::Kind::positionalSlot)
    {
        object->setProperty (keys::family, keywords::wordFor (keywords::surfaceFamilies(), static_cast<std::uint8_t> (target.family)));
        object->setProperty (keys::slot, target.slot);
    }
    else if (target.kind == ControlAddress::Kind::stableIdentity)
    {
        object->setProperty (keys::instanceId, target.instanceId);
        object->setProperty (keys::paramKey, target.paramKey);
    }
    return object;
}

std::optional<ControlAddress> readTarget (const juce::var& value)
{
    const auto kind = readKeywordField (value, keys::kind, keywords::targetKinds());
    if (! kind.has_value())
        return {};

    if (*kind == static_cast<std::uint8_t> (ControlAddress::Kind::positionalSlot))
    {
        const auto family = readKeywordField (value, keys::family, keywords::surfaceFamilies());
        const auto slot = readIntField (value, keys::slot);
        if (! family.has_value() || ! slot.has_value())
            return {};
        const auto surfaceFamily = static_cast<SurfaceFamily> (*family);
        if (*slot < 0 || *slot >= ControlAddress::slotCount (surfaceFamily))
            return {};
        return ControlAddress::makePositional (surfaceFamily, *slot);
    }

    const auto instanceId = readStringField (value, keys::instanceId);
    const auto paramKey = readStringField (value, keys::paramKey);
    if (! instanceId.has_value() || ! paramKey.has_value() || instanceId->isEmpty() || paramKey->isEmpty())
        return {};
    return ControlAddress::makeNamed (*instanceId, *paramKey);
}

juce::var writeRoute (const RouteRecord& route)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (keys::channel, route.channel);
    object->setProperty (keys::kind, keywords::wordFor (keywords::routeKinds(), route.kind));
    object->setProperty (keys::instrumentPad, route.instrumentPad == noPad ? -1 : static_cast<int> (route.instrumentPad));
    object->setProperty (keys::thru, keywords::writeMask (keywords::thruBits(), static_cast<std::uint8_t> (route.thru & 7)));
    return object;
}

std::optional<RouteRecord> readRoute (const juce::var& value)
{
    const auto channel = readIntField (value, keys::channel);
    const auto kind = readKeywordField (value, keys::kind, keywords::routeKinds());
    if (! channel.has_value() || ! kind.has_value() || *channel < 1 || *channel > 16)
        return {};
    const auto thru = keywords::readMask (keywords::thruBits(), value[keys::thru]);
    if (! thru.has_value())
        return {};

    RouteRecord route;
    route.channel = *channel;
    route.kind = *kind;
    route.thru = *thru;
    if (value.hasProperty (keys::instrumentPad))
    {
        const auto pad = readIntField (value, keys::instrumentPad);
        if (! pad.has_value() || *pad < -1 || *pad > 127)
            return {};
        route.instrumentPad = *pad < 0 ? noPad : static_cast<std::uint8_t> (*pad);
    }
    return route;
}

juce::var writeBinding (const BindingRecord& binding)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (keys::messageClass, keywords::wordFor (keywords::messageClasses(), binding.messageClass));
    object->setProperty (keys::channel, binding.channel);
    object->setProperty (keys::number, binding.number);
    object->setProperty (keys::mode, keywords::wordFor (keywords::bindingModes(), binding.mode));
    object->setProperty (keys::relative, keywords::wordFor (keywords::relativeEncodings(), binding.relative));
    object->setProperty (keys::flags, keywords::writeMask (keywords::bindingFlags(), binding.flags));
    object->setProperty (keys::target, writeTarget (binding.target));
    return object;
}

std::optional<BindingRecord> readBinding (const juce::var& value)
{
    const auto messageClass = readKeywordField (value, keys::messageClass, keywords::messageClasses());
    const auto mode = readKeywordField (value, keys::mode, keywords::bindingModes());
    const auto relative = readKeywordField (value, keys::relative, keywords::relativeEncodings());
    const auto channel = readIntField (value, keys::channel);
    const auto number = readIntField (value, keys::number);
    if (! messageClass.has_value() || ! mode.has_value() || ! relative.has_value() || ! channel.has_value() || ! number.has_value())
        return {};
    const auto flags = keywords::readMask (keywords::bindingFlags(), value[keys::flags]);
    if (! flags.has_value() || *channel < 1 || *channel > 16)
        return {};
    if (takesNumber (*messageClass) && (*number < 0 || *number > 127))
        return {};
    const auto target = readTarget (value[keys::target]);
    if (! target.has_value())
        return {};

    return BindingRecord { *messageClass, *channel, *number, *target, *mode, *relative, *flags };
}

juce::String writeMappingJson (const MappingDocument& document)
{
    std::vector<juce::var> routes, bindings;
    for (const auto& route : document.routes)
        routes.push_back (writeRoute (route));
    for (const auto& binding : document.bindings)
        bindings.push_back (writeBinding (binding));

    auto* object = new juce::DynamicObject();
    object->setProperty (keys::v, formatVersion);
    object->setProperty (keys::device, document.device);
    object->setProperty (keys::routes, makeArray (routes));
    object->setProperty (keys::bindings, makeArray (bindings));
    return juce::JSON::toString (juce::var (object));
}

std::optional<MappingDocument> readMappingJson (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || checkJsonTextLimits (trimmed).isNotEmpty())
        return {};
    juce::var root;
    if (juce::JSON::parse (trimmed, root).failed() || ! root.isObject())
        return {};

    const auto version = readIntField (root, keys::v);
    const auto device = readStringField (root, keys::device);
    if (! version.has_value() || *version != formatVersion || ! device.has_value() || device->isEmpty())
        return {};

    const auto listOf = [&root] (const juce::Identifier& key) -> std::optional<juce::Array<juce::var>>
    {
        const auto& value = root[key];
        if (isAbsent (value))
            return juce::Array<juce::var>();
        if (const auto* array = value.getArray())
            return *array;
        return {};
    };
    const auto bindings = listOf (keys::bindings);
    const auto routes = listOf (keys::routes);
    if (! bindings.has_value() || ! routes.has_value())
        return {};

    MappingDocument document;
    document.device = *device;
    for (const auto& element : *bindings)
    {
        if (const auto binding = readBinding (element))
            document.bindings.push_back (*binding);
        else
            ++document.skippedEntries;
    }
    for (const auto& element : *routes)
    {
        if (const auto route = readRoute (element))
            document.routes.push_back (*route);
        else
            ++document.skippedEntries;
    }
    return document;
}
} // namespace tulo::midimap
