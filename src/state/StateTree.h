#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/* The conventions every state-model wrapper shares: a single node is the first child of
   its type, a repeated node is found by position or by a key property, a missing node is
   appended as the last child, and nothing is written through an undo manager (the edit
   commands wrap the wrappers). */
namespace tulo::state
{
/** The first child of the given type, appended as an empty node when there is none. */
juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type);

/** The first child of the type whose key property equals the value; the key of a child
    that lacks it reads as -1, which matches no real node. Invalid when there is none. */
juce::ValueTree findChildWithKey (const juce::ValueTree& parent,
                                  const juce::Identifier& type,
                                  const juce::Identifier& key,
                                  int value);

/** As findChildWithKey, appending a new node that carries the key when none matches. */
juce::ValueTree getOrCreateChildWithKey (juce::ValueTree& parent,
                                         const juce::Identifier& type,
                                         const juce::Identifier& key,
                                         int value);

/** Removes the property when the node has it. */
void removeIfPresent (juce::ValueTree& node, const juce::Identifier& property);

/** Writes the value only when the node lacks the property; an invalid node is left alone. */
void setIfAbsent (juce::ValueTree& node, const juce::Identifier& property, const juce::var& value);

/** An optional value kept as a property: a value is written, none removes the property. */
template <typename T>
void writeOptional (juce::ValueTree& node, const juce::Identifier& property, const std::optional<T>& value)
{
    if (value.has_value())
        node.setProperty (property, *value, nullptr);
    else
        removeIfPresent (node, property);
}

/** The property converted to T, or none when the node lacks it. */
template <typename T>
std::optional<T> readOptional (const juce::ValueTree& node, const juce::Identifier& property)
{
    if (! node.hasProperty (property))
        return std::nullopt;

    return static_cast<T> (node.getProperty (property));
}
} // namespace tulo::state
