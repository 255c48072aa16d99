#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/* The two messages between a scan transport and its scanner worker. A request is the format
   name and the plug-in's file or identifier, each ended by a NUL byte; a reply is the XML text
   of a "LIST" of "PLUGIN" descriptions (no NUL). An empty "LIST" means nothing was found or
   the request could not be served. */
namespace tulo::scanProtocol
{
/** The command-line id of a scanner worker: workers start with "--tulo-plugin-scan-v1:<pipe>". */
inline constexpr const char* scanWorkerId = "tulo-plugin-scan-v1";

/** The one format name the system asks workers about. */
inline constexpr const char* vst3FormatName = "VST3";

juce::MemoryBlock makeRequest (const juce::String& formatName, const juce::String& fileOrIdentifier);

/** Splits a request into its two texts; missing parts are empty. */
void readRequest (const juce::MemoryBlock& request, juce::String& formatName, juce::String& fileOrIdentifier);

juce::MemoryBlock makeReply (const juce::OwnedArray<juce::PluginDescription>& descriptions);

/** Appends every child of the reply's root that loads as a description; the root's name plays
    no part, and text that is not XML adds nothing. */
void readReply (const juce::MemoryBlock& reply, juce::OwnedArray<juce::PluginDescription>& results);
} // namespace tulo::scanProtocol
