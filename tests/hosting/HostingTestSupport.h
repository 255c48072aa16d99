#pragma once

#include "effects/HostingContext.h"
#include "hosting/HostedPluginState.h"
#include "hosting/ScanTestSupport.h"
#include "state/Identifiers.h"
#include "support/BuiltFiles.h"
#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace tulo::test
{
inline constexpr double hostingEngineRate = 26040.0;

/** The description of the first plug-in in a bundle, examined in this process. */
inline std::optional<juce::PluginDescription> describeBundle (const juce::File& bundle)
{
    if (! bundle.exists())
        return std::nullopt;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return std::nullopt;
    return *found[0];
}

/** A format manager, a known list and a blacklist, as the plug-in list store holds them. */
struct HostingWorld
{
    HostingWorld() { formats.addFormat (new juce::VST3PluginFormat()); }

    /** Examines the bundle and lists its plug-in as known; none when it is not there. */
    std::optional<juce::PluginDescription> know (const juce::File& bundle)
    {
        auto description = describeBundle (bundle);
        if (description.has_value())
            known.addType (*description);
        return description;
    }

    HostingContext context() { return { &formats, &known, &blacklist, nullptr }; }

    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList known;
    juce::StringArray blacklist;
};

/** A pad's `padInstrument` node naming the plug-in. */
inline juce::ValueTree padInstrumentNode (const juce::PluginDescription& description, int rootNote = 69)
{
    juce::ValueTree node (ids::padInstrument);
    node.setProperty (ids::rootNote, rootNote, nullptr);
    hosted::writeHostedPluginState (node, description);
    return node;
}

/** The test instrument's own state text inside the VST3 state the host keeps: "latency <n>
    level <v>", then one line of hex bytes per MIDI message it received. */
inline juce::StringArray testPluginStateLines (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return {};
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (component.getData()), (int) component.getSize());
    return juce::StringArray::fromLines (text);
}

/** A VST3 state, as the host keeps it, whose component part is the test instrument's own
    state text ("latency <n> level <v>"). */
inline juce::MemoryBlock testPluginState (const juce::String& text)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding());
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (state, bytes);
    return bytes;
}

/** The MIDI messages the test instrument received, as lines of hex bytes ("90 45 7f"). */
inline juce::StringArray receivedMidi (juce::AudioPluginInstance& instance)
{
    juce::StringArray messages;
    for (const auto& line : testPluginStateLines (instance))
        if (line.length() == 8 && line.containsOnly ("0123456789abcdef "))
            messages.add (line);
    return messages;
}

/** Logs the lines written through the framework's logger while it lives. */
struct LogCapture : juce::Logger
{
    LogCapture() { previous = juce::Logger::getCurrentLogger(), juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous = nullptr;
    juce::StringArray lines;
};
} // namespace tulo::test
