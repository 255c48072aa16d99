/*
 * Supplies the naming and copying rules for the in-memory project. Bank and pad positions become
 * entry paths, labels and render keys through the same two clamping helpers, so these names agree
 * with each other. copyBorrowedAudio makes a bundle independent of the engine's buffers, and the
 * copy functions carry stored facts between records without their audio.
 */
#include "project/format/ProjectBundle.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

namespace tulo::project
{
namespace
{
    // Slots count from 0 and names from 1, so pad 0 is "1"; an out-of-range 9 clamps to "8".
    juce::String padNumber (int pad) { return juce::String (juce::jlimit (0, 7, pad) + 1); }

    juce::ValueTree nthChildOfType (const juce::ValueTree& parent, const juce::Identifier& type, int index)
    {
        int seen = 0;
        // The counter moves only on a child of the right type, so other children never shift the
        // index. A negative index finds nothing.
        for (const auto& child : parent)
            if (child.hasType (type) && seen++ == index)
                return child;
        return {};
    }

    juce::String entryStem (int bank, int pad) { return "bank-" + bankLetter (bank) + "/pad-" + padNumber (pad); }

    /** A copy with its own samples: a borrowed buffer may wrap memory that its owner frees. */
    std::unique_ptr<juce::AudioBuffer<float>> ownedCopy (const juce::AudioBuffer<float>& source)
    {
        // Copies channel by channel because the copy constructor of a juce::AudioBuffer that
        // refers to outside memory would refer to that same memory.
        auto copy = std::make_unique<juce::AudioBuffer<float>> (source.getNumChannels(), source.getNumSamples());
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            copy->copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
        return copy;
    }
} // namespace

juce::String bankLetter (int bank)
{
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + juce::jlimit (0, 3, bank)));
}

juce::ValueTree padTreeAt (const juce::ValueTree& pads, int bank, int pad)
{
    // A missing bank gives an invalid tree, which has no children, so the pad lookup then ends in
    // an invalid tree too.
    return nthChildOfType (nthChildOfType (pads, ids::bank, bank), ids::pad, pad);
}

void setSampleSource (juce::ValueTree& pad, const juce::String& source)
{
    if (source.isNotEmpty())
        pad.setProperty (ids::sampleSource, source, nullptr);
    else
        state::removeIfPresent (pad, ids::sampleSource);
}

juce::String PadAudioRecord::audioEntryPath() const { return entryStem (bank, pad) + ".wav"; }

juce::String PadAudioRecord::baseEntryPath() const { return entryStem (bank, pad) + ".base.wav"; }

juce::String PadAudioRecord::sourceLabel() const { return "tulo:" + bankLetter (bank) + ":" + padNumber (pad); }

juce::String PadAudioRecord::padName() const { return bankLetter (bank) + padNumber (pad); }

juce::String PadAudioRecord::renderKey() const { return RenderVariantKey::join (sourceLabel(), edits.layers); }

juce::String PadAudioRecord::baseRenderKey() const
{
    return base.has_value() ? RenderVariantKey::join (sourceLabel(), base->layers) : juce::String();
}

void ProjectBundle::copyBorrowedAudio()
{
    for (auto& record : pads)
    {
        // Clearing the borrowed pointer makes later code use the owned copy, and lets a second
        // call pass over the record.
        if (record.liveAudio != nullptr)
        {
            record.audio = ownedCopy (*record.liveAudio);
            record.liveAudio = nullptr;
        }

        if (record.base.has_value() && record.base->liveAudio != nullptr)
        {
            record.base->audio = ownedCopy (*record.base->liveAudio);
            record.base->liveAudio = nullptr;
        }
    }
}

// encodeProjectJson builds its manifest from a bundle filled here, so a header member left out of
// this list is saved with its default value.
ProjectBundle& copyBundleHeader (ProjectBundle& to, const ProjectBundle& from)
{
    to.format = from.format;
    to.formatVersion = from.formatVersion;
    to.minReaderVersion = from.minReaderVersion;
    to.appName = from.appName;
    to.appVersion = from.appVersion;
    to.appBuild = from.appBuild;
    to.name = from.name;
    to.createdAt = from.createdAt;
    to.modifiedAt = from.modifiedAt;
    to.embedSettings = from.embedSettings;
    to.engineRate = from.engineRate;
    return to;
}

// The base is not copied; a caller that needs it adds copyBaseRecord's result, as
// encodeProjectJson does. The receipt is copied, so a carried-over record keeps its link to the
// sample store.
PadAudioRecord copyPadRecordMetadata (const PadAudioRecord& from)
{
    PadAudioRecord record;
    record.bank = from.bank;
    record.pad = from.pad;
    record.engineRate = from.engineRate;
    record.sourceRate = from.sourceRate;
    record.channels = from.channels;
    record.lengthSamples = from.lengthSamples;
    record.crc32 = from.crc32;
    record.gainShift = from.gainShift;
    record.edits = from.edits;
    record.source = from.source;
    record.liveSampled = from.liveSampled;
    record.receipt = from.receipt;
    return record;
}

BaseAudioRecord copyBaseRecord (const BaseAudioRecord& from)
{
    BaseAudioRecord record;
    record.sourceRate = from.sourceRate;
    record.channels = from.channels;
    record.lengthSamples = from.lengthSamples;
    record.crc32 = from.crc32;
    record.gainShift = from.gainShift;
    record.layers = from.layers;
    record.receipt = from.receipt;
    return record;
}
} // namespace tulo::project
