#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo::project
{
/** The JSON form of a state tree node: {"type", "props", "children"}, with binary property
    values carried as {"$b64": text}. Decoding never reports: a root that is no acceptable node
    gives the invalid tree, and a child that is not acceptable is dropped. */
juce::var encodeTreeToJson (const juce::ValueTree& node);
juce::ValueTree decodeTreeFromJson (const juce::var& json);

/** The project files' JSON text: the same value gives the same bytes on every run. Indented
    text has one member per line and two spaces a level; compact text has no white space. */
juce::String writeJsonText (const juce::var& value, bool indented);
void writeJsonValue (juce::OutputStream& out, const juce::var& value, bool indented, int depth);
void writeJsonString (juce::OutputStream& out, const juce::String& text);
void writeJsonBreak (juce::OutputStream& out, bool indented, int depth);

bool isBase64Wrapper (const juce::var& value);
juce::var wrapBase64 (const juce::MemoryBlock& block);
/** The wrapper's bytes, or an empty block when the value is no wrapper or its text no base64. */
juce::var unwrapBase64 (const juce::var& value);
juce::var wrapIfBinary (const juce::var& value);
juce::var unwrapIfBase64 (const juce::var& value);
} // namespace tulo::project
