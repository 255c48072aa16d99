#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tulo
{
class EffectsController;
} // namespace tulo

/** The drag texts the system's views exchange: a pad, library samples, a hosted instrument or
    a hosted effect plug-in, each a fixed prefix and a payload. The one place that writes and
    reads them. Message thread; no state. */
namespace dragdrop
{
/** Where a dropped hosted effect landed in the pad's chain. */
struct HostedEffectDropResult
{
    bool added = false;
    juce::int64 instanceId = 0;
    int slotIndex = -1;
};

juce::String makeMachinePad (int pad);
bool isMachinePad (const juce::String& description);
/** The pad index, unchecked against the pad range; -1 for anything but plain digits, and for
    digits beyond 32 bits. */
int parseMachinePad (const juce::String& description);

juce::String makeLibrarySamples (const std::vector<juce::int64>& ids);
bool isLibrarySamples (const juce::String& description);
/** The well-formed ids in text order; malformed tokens and ids beyond 64 bits are skipped. */
std::vector<juce::int64> parseLibrarySamples (const juce::String& description);

juce::String makeHostedInstrument (const juce::String& identifier);
bool isHostedInstrument (const juce::String& description);
/** The identifier verbatim; empty without the prefix. */
juce::String parseHostedInstrument (const juce::String& description);

juce::String makeHostedEffectPlugin (const juce::String& identifier);
bool isHostedEffectPlugin (const juce::String& description);
juce::String parseHostedEffectPlugin (const juce::String& description);

/** Inserts the known plug-in as the next free slot of the pad's chain (one undo step) and
    reports its instance id and slot; the default result when the identifier is empty,
    unknown, or refused by the controller (instruments, a full chain). */
HostedEffectDropResult addHostedEffectToPad (tulo::EffectsController& effects, const juce::KnownPluginList& plugins, int pad,
                                             const juce::String& identifier);

/** The `slotIndex` of the chain's first `effectSlot` with the instance id; -1 when none. */
int indexOfInstance (const juce::ValueTree& chain, juce::int64 instanceId);
} // namespace dragdrop
