#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/* The `hostedPlugin` node: which plug-in a pad instrument or an effect slot hosts. */
namespace tulo::hosted
{
inline constexpr int hostedFormatVersion = 1;

/** Gets or appends the tree's `hostedPlugin` child and writes the description into it:
    format version 1, unique id, format, name, manufacturer, file or identifier. No undo. */
void writeHostedPluginState (juce::ValueTree& tree, const juce::PluginDescription& description);

/** Writes the five identity properties into a `hostedPlugin` node, nothing else. */
void writePluginDescription (juce::ValueTree plugin, const juce::PluginDescription& description);

/** True when the identity says enough to look a plug-in up: a file, a unique id or a name. */
bool qualifiesForLoad (const juce::PluginDescription& description) noexcept;

/** Decodes an `opaqueState` text (the framework's own base64 form); false, with an empty
    blob, for a text that does not decode. */
bool decodeOpaqueState (const juce::String& text, juce::MemoryBlock& blob);

/** The description the tree's `hostedPlugin` child holds; none when it has no such child. */
std::optional<juce::PluginDescription> readHostedPluginState (const juce::ValueTree& tree);
} // namespace tulo::hosted
