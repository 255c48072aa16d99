#include "midi/MappingDocument.h"
#include "midi/RoutingSnapshot.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::midimap;

const juce::String knobTarget = R"({"kind": "positionalSlot", "family": "knob", "slot": 0})";

juce::String cc (const juce::String& extra = {}, const juce::String& number = "7", const juce::String& target = knobTarget)
{
    return R"({"class": "controlChange", "channel": 1, "number": )" + number
           + R"(, "mode": "absolute7Bit", "relative": "twosComplement", "target": )" + target + extra + "}";
}

juce::String withBindings (const juce::String& bindings) { return R"({"v": 1, "device": "Keys", "bindings": [)" + bindings + "]}"; }
juce::String withRoutes (const juce::String& routes) { return R"({"v": 1, "device": "Keys", "routes": [)" + routes + "]}"; }

struct ReadCase
{
    const char* what;
    juce::String text;
    bool accepted;
    int routes = 0;
    int bindings = 0;
    int skipped = 0;
};

TEST (MappingDocument, ReadsWhatItUnderstandsAndCountsTheRest)
{
    const std::vector<ReadCase> cases {
        { "version 2", R"({"v": 2, "device": "Keys"})", false },
        { "version as text", R"({"v": "1", "device": "Keys"})", false },
        { "version 1.0", R"({"v": 1.0, "device": "Keys"})", true },
        { "no version", R"({"device": "Keys"})", false },
        { "empty device", R"({"v": 1, "device": ""})", false },
        { "device not a string", R"({"v": 1, "device": 5})", false },
        { "no routes and bindings", R"({"v": 1, "device": "Keys"})", true },
        { "routes an object", R"({"v": 1, "device": "Keys", "routes": {}})", false },
        { "bindings a string", R"({"v": 1, "device": "Keys", "bindings": "none"})", false },
        { "top level an array", "[1, 2]", false },
        { "blank text", "  \r\n \t\n ", false },
        { "unparsable", R"({"v": 1,)", false },
        { "a plain binding", withBindings (cc()), true, 0, 1, 0 },
        { "a comment member", R"({"_comment": "hi", "v": 1, "device": "Keys"})", true },
        { "no relative", withBindings (R"({"class": "controlChange", "channel": 1, "number": 7, "mode": "absolute7Bit", "target": )" + knobTarget + "}"), true, 0, 0, 1 },
        { "unknown flag", withBindings (cc (R"(, "flags": ["softTakeover", "loud"])")), true, 0, 0, 1 },
        { "empty flags", withBindings (cc (R"(, "flags": [])")), true, 0, 1, 0 },
        { "null flags", withBindings (cc (R"(, "flags": null)")), true, 0, 1, 0 },
        { "note 128", withBindings (cc ({}, "128").replace ("controlChange", "note")), true, 0, 0, 1 },
        { "note -1", withBindings (cc ({}, "-1").replace ("controlChange", "note")), true, 0, 0, 1 },
        { "programChange 500", withBindings (cc ({}, "500").replace ("controlChange", "programChange")), true, 0, 1, 0 },
        { "channel 17", withBindings (cc().replace (R"("channel": 1)", R"("channel": 17)")), true, 0, 0, 1 },
        { "number as bool", withBindings (cc ({}, "true")), true, 0, 0, 1 },
        { "button slot 28", withBindings (cc ({}, "7", R"({"kind": "positionalSlot", "family": "button", "slot": 28})")), true, 0, 1, 0 },
        { "button slot 29", withBindings (cc ({}, "7", R"({"kind": "positionalSlot", "family": "button", "slot": 29})")), true, 0, 0, 1 },
        { "family Button", withBindings (cc ({}, "7", R"({"kind": "positionalSlot", "family": "Button", "slot": 0})")), true, 0, 0, 1 },
        { "empty paramKey", withBindings (cc ({}, "7", R"({"kind": "stableIdentity", "instanceId": "master", "paramKey": ""})")), true, 0, 0, 1 },
        { "a non-object element", withBindings ("3, " + cc()), true, 0, 1, 1 },
        { "route without pad", withRoutes (R"({"channel": 2, "kind": "padTrigger"})"), true, 1, 0, 0 },
        { "route pad 128", withRoutes (R"({"channel": 2, "kind": "padTrigger", "instrumentPad": 128})"), true, 0, 0, 1 },
        { "route pad null", withRoutes (R"({"channel": 2, "kind": "padTrigger", "instrumentPad": null})"), true, 0, 0, 1 },
        { "route thru null", withRoutes (R"({"channel": 2, "kind": "padTrigger", "thru": null})"), true, 1, 0, 0 },
        { "route thru unknown", withRoutes (R"({"channel": 2, "kind": "padTrigger", "thru": ["sysex"]})"), true, 0, 0, 1 },
        { "route kind in capitals", withRoutes (R"({"channel": 2, "kind": "Off"})"), true, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = readMappingJson (c.text);
        ASSERT_EQ (document.has_value(), c.accepted);
        if (! document.has_value())
            continue;
        EXPECT_EQ (document->device, "Keys");
        EXPECT_EQ ((int) document->routes.size(), c.routes);
        EXPECT_EQ ((int) document->bindings.size(), c.bindings);
        EXPECT_EQ (document->skippedEntries, c.skipped);
    }
}

TEST (MappingDocument, FieldsReadAsTheyAreWritten)
{
    const auto document = readMappingJson (
        withRoutes (R"({"channel": 3, "kind": "instrument", "instrumentPad": -1, "thru": ["realtime", "notes"]},
                       {"channel": 4.9, "kind": "off"})"));
    ASSERT_TRUE (document.has_value());
    ASSERT_EQ (document->routes.size(), 2u);
    EXPECT_EQ (document->routes[0], (RouteRecord { 3, 2, 255, 5 }));
    EXPECT_EQ (document->routes[1], (RouteRecord { 4, 0, 255, 0 })) << "a fraction counts as its integer part";

    const auto bindings = readMappingJson (withBindings (cc (R"(, "flags": ["invert", "softTakeover", "invert"])", "21",
                                                             R"({"kind": "stableIdentity", "instanceId": "pad.3", "paramKey": "filterCutoff"})")));
    ASSERT_TRUE (bindings.has_value());
    ASSERT_EQ (bindings->bindings.size(), 1u);
    const auto& b = bindings->bindings[0];
    EXPECT_EQ (b.number, 21);
    EXPECT_EQ (b.flags, BindingEntry::softTakeover | BindingEntry::invert);
    EXPECT_EQ (b.target, ControlAddress::makeNamed ("pad.3", "filterCutoff"));
}

TEST (MappingDocument, DeepNestingIsRefusedWithoutACrash)
{
    juce::String deep;
    deep.preallocateBytes (200010);
    deep << R"({"v": 1, "device": "Keys", "routes": )";
    for (int i = 0; i < 100000; ++i)
        deep << "[";
    for (int i = 0; i < 100000; ++i)
        deep << "]";
    deep << "}";
    EXPECT_FALSE (readMappingJson (deep).has_value());
}

TEST (MappingDocument, WritesMembersInOrderAndReadsBackEqual)
{
    MappingDocument document;
    document.device = "My Keys";
    document.routes.push_back ({ 2, 1, 255, 0 });
    document.routes.push_back ({ 10, 2, 7, ThruMask::notes | ThruMask::realtime });
    document.bindings.push_back ({ 1, 1, 13, ControlAddress::makePositional (SurfaceFamily::fader, 0), 0, 0, BindingEntry::softTakeover });
    document.bindings.push_back ({ 4, 3, 0, ControlAddress::makeNamed ("master", "stripFader"), 1, 2, BindingEntry::isLsbHalf | BindingEntry::invert });

    const auto text = writeMappingJson (document);
    const auto order = [&text] (std::initializer_list<const char*> keys)
    {
        int last = -1;
        for (const auto* key : keys)
        {
            const auto at = text.indexOf (last + 1, juce::String ("\"") + key + "\"");
            if (at <= last)
                return false;
            last = at;
        }
        return true;
    };
    EXPECT_TRUE (order ({ "v", "device", "routes", "channel", "kind", "instrumentPad", "thru", "bindings", "class", "channel", "number", "mode",
                          "relative", "flags", "target", "kind", "family", "slot" }));
    const auto compact = text.removeCharacters (" \t\r\n");
    EXPECT_TRUE (compact.contains (R"("channel":2,"kind":"padTrigger","instrumentPad":-1,"thru":[])")) << text;
    EXPECT_TRUE (compact.contains (R"("thru":["notes","realtime"])")) << text;
    EXPECT_TRUE (compact.contains (R"("flags":["isLsbHalf","invert"])")) << text;
    EXPECT_TRUE (text.containsChar ('\n')) << "the framework's multi-line layout";

    const auto back = readMappingJson (text);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->device, document.device);
    EXPECT_EQ (back->routes, document.routes);
    EXPECT_EQ (back->bindings, document.bindings);
    EXPECT_EQ (back->skippedEntries, 0);

    MappingDocument empty;
    empty.device = "Pads";
    const auto emptyText = writeMappingJson (empty).removeCharacters (" \t\r\n");
    EXPECT_TRUE (emptyText.contains (R"("routes":[],"bindings":[])")) << emptyText;
}

TEST (MappingDocument, KeywordMasksKeepTableOrder)
{
    EXPECT_EQ (juce::JSON::toString (keywords::writeMask (keywords::thruBits(), 7), true), R"(["notes", "controllers", "realtime"])");
    EXPECT_EQ (keywords::readMask (keywords::thruBits(), juce::JSON::parse (R"(["realtime"])")), std::optional<std::uint8_t> (4));
    EXPECT_FALSE (keywords::readMask (keywords::thruBits(), juce::var ("notes")).has_value()) << "a bare word is no array";
    EXPECT_FALSE (readIntField (juce::var (3), "v").has_value()) << "a member reader needs an object";
    EXPECT_FALSE (readStringField (juce::JSON::parse (R"({"device": 3})"), "device").has_value());
}
} // namespace
