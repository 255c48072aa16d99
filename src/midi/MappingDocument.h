#pragma once

#include "midi/ControlAddress.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulo::midimap
{
/** One channel's route that differs from the router's default. */
struct RouteRecord
{
    std::int32_t channel = 1;
    std::uint8_t kind = 4; // padTriggerAndControls
    std::uint8_t instrumentPad = 255; // none
    std::uint8_t thru = 0;

    bool operator== (const RouteRecord& other) const noexcept
    {
        return channel == other.channel && kind == other.kind && instrumentPad == other.instrumentPad && thru == other.thru;
    }
};

/** One bound controller message and the control it drives. */
struct BindingRecord
{
    std::uint8_t messageClass = 1; // controlChange
    std::int32_t channel = 1;
    std::int32_t number = 0;
    ControlAddress target;
    std::uint8_t mode = 0;
    std::uint8_t relative = 0;
    std::uint8_t flags = 0;

    bool operator== (const BindingRecord& other) const noexcept
    {
        return messageClass == other.messageClass && channel == other.channel && number == other.number
               && target == other.target && mode == other.mode && relative == other.relative && flags == other.flags;
    }
};

/** What one input device does: its routes and bindings, for any port it is open on. */
struct MappingDocument
{
    juce::String device;
    std::vector<RouteRecord> routes;
    std::vector<BindingRecord> bindings;
    std::int32_t skippedEntries = 0;
};

/** A word of the file and the code it stands for. */
struct Keyword
{
    const char* word;
    std::uint8_t code;
};

using KeywordTable = std::vector<Keyword>;

/** The file's vocabularies; words match exactly, case-sensitive. */
namespace keywords
{
    const KeywordTable& routeKinds();
    const KeywordTable& thruBits();
    const KeywordTable& messageClasses();
    const KeywordTable& bindingModes();
    const KeywordTable& relativeEncodings();
    const KeywordTable& bindingFlags();
    const KeywordTable& targetKinds();
    const KeywordTable& surfaceFamilies();

    /** The word of a code; empty for a code without one. */
    juce::String wordFor (const KeywordTable& table, std::uint8_t code);
    std::optional<std::uint8_t> codeFor (const KeywordTable& table, const juce::String& word);

    /** The words of the mask's bits, in table order. */
    juce::var writeMask (const KeywordTable& table, std::uint8_t mask);
    /** Absent (void or null) gives 0; anything but an array of known words fails. */
    std::optional<std::uint8_t> readMask (const KeywordTable& table, const juce::var& value);
} // namespace keywords

/** The member as a string; fails for another type, or when the value is not an object. */
std::optional<juce::String> readStringField (const juce::var& object, const juce::Identifier& key);
/** The member as an integer (a fraction counts as its integer part); fails for anything that
    is not a JSON number, or when the value is not an object. */
std::optional<std::int32_t> readIntField (const juce::var& object, const juce::Identifier& key);

juce::var writeTarget (const ControlAddress& target);
std::optional<ControlAddress> readTarget (const juce::var& value);
juce::var writeRoute (const RouteRecord& route);
std::optional<RouteRecord> readRoute (const juce::var& value);
juce::var writeBinding (const BindingRecord& binding);
std::optional<BindingRecord> readBinding (const juce::var& value);

/** The document as JSON text in the framework's multi-line layout. Never fails. */
juce::String writeMappingJson (const MappingDocument& document);
/** Empty when the text is no mapping document at all; otherwise every understood route and
    binding, with the others counted in `skippedEntries`. The text comes from outside: its
    nesting and numbers are checked before the framework's parser sees it. */
std::optional<MappingDocument> readMappingJson (const juce::String& text);
} // namespace tulo::midimap
