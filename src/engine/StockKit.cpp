/*
 * Resolves stock sound ids to embedded WAV data and to display names. A constant table holds names
 * and rates, and the first use of the entries joins it with the embedded resources; lookup and
 * decoding work on that joined table. The display names are searched in the constant table
 * directly, so naming a pad does not touch the resources.
 */
#include "engine/StockKit.h"

#include "ResourceTable.h"
#include "state/Identifiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tulo::stockKit
{
namespace
{
    const juce::String prefix ("stock:");

    struct Row
    {
        const char* fileName;
        const char* displayName;
        double rate;
    };

    // Row order is the entry index, and so the pad a sound is meant for. The file name is both the
    // resource lookup key and the part of an id after the prefix, so renaming a file here changes
    // which ids match.
    constexpr std::array<Row, numEntries> rows { {
        { "GhostKick1.wav", "Ghost Kick #1", 48000.0 },
        { "Kick1.wav", "Kick #1", 48000.0 },
        { "Hat1.wav", "HiHat #1", 48000.0 },
        { "Snare1.wav", "Snare #1", 48000.0 },
        { "BBFx.wav", "FX", 44100.0 },
        { "BB2Piano1.wav", "Keys 1", 44100.0 },
        { "BB2Piano2.wav", "Keys 2", 44100.0 },
        { "CatBass.wav", "Bass 1", 44100.0 },
        { "GhostKick2.wav", "Ghost Kick #2", 44100.0 },
        { "Kick2.wav", "Kick #2", 48000.0 },
        { "Hat2.wav", "Hat #2", 44100.0 },
        { "Snare2.wav", "Snare #2", 48000.0 },
        { "CatKick1.wav", "Ghost Kick #3", 44100.0 },
        { "CatKick2.wav", "Kick #3", 44100.0 },
        { "CatHat.wav", "Hat #3", 44100.0 },
        { "CatSnare.wav", "Snare #3", 44100.0 },
        { "lofiGhostKick1.wav", "LoFi Kick #1", 48000.0 },
        { "lofiKick1.wav", "LoFi Kick #2", 48000.0 },
        { "lofiHat1.wav", "LoFi Hat", 48000.0 },
        { "lofiSnare1.wav", "LoFi Snare", 48000.0 },
        { "CatDreamy.wav", "Dreamy #1", 44100.0 },
        { "CatDreamy2.wav", "Dreamy #2", 44100.0 },
        { "lofiBass1.wav", "LoFi Bass #1", 44100.0 },
        { "lofiBass2.wav", "LoFi Bass #2", 44100.0 },
        { "Stab.wav", "Vocal Stab", 44100.0 },
        { "BPSaxStab.wav", "Sax Stab", 44100.0 },
        { "BPSynth.wav", "Synth", 44100.0 },
        { "BPBreak.wav", "Drum Break", 44100.0 },
        { "BPBreak2.wav", "Drum Break 2", 44100.0 },
        { "BPBass.wav", "Bass 2", 44100.0 },
        { "BPBass2.wav", "Big Bass", 44100.0 },
        { "BPFx.wav", "Fx 2", 44100.0 },
    } };
} // namespace

const std::array<Entry, numEntries>& entries()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // array then stays in place, so the pointers findEntry hands out remain valid while the
    // program runs.
    static const auto table = []
    {
        std::array<Entry, numEntries> built {};
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto resource = resources::find (rows[i].fileName);
            built[i] = { rows[i].fileName, rows[i].displayName, rows[i].rate, resource.data, resource.size };
        }
        return built;
    }();
    return table;
}

const Entry* findEntry (const juce::String& fileName)
{
    // Expects the bare file name: an id that still has its "stock:" prefix or a "#rev" suffix
    // matches nothing.
    for (const auto& entry : entries())
        if (fileName == entry.fileName)
            return &entry;
    return nullptr;
}

std::unique_ptr<juce::AudioBuffer<float>> decode (const Entry& entry, double& rate)
{
    if (entry.data == nullptr || entry.size == 0)
        return nullptr;

    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place (false: no copy), and the reader takes
    // ownership of the stream; the final true deletes the stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (entry.data, entry.size, false), true));
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->numChannels < 1)
        return nullptr;

    auto buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    if (! reader->read (buffer.get(), 0, buffer->getNumSamples(), 0, true, true))
        return nullptr;
    // Set only on success, so the caller's value is untouched when null is returned. It comes from
    // the WAV header, not from the entry's sampleRate.
    rate = reader->sampleRate;
    return buffer;
}

bool isStockId (const juce::String& id) { return id.startsWith (prefix); }

juce::String makeStockId (const juce::String& fileName) { return prefix + fileName; }

juce::String displayNameFor (const juce::String& id)
{
    if (! isStockId (id))
        return {};

    // The suffix goes before the table search, which compares whole file names:
    // "stock:Kick1.wav#rev" becomes "Kick1.wav" and yields "Kick #1".
    auto fileName = id.substring (prefix.length());
    if (const auto hash = fileName.indexOfChar ('#'); hash >= 0)
        fileName = fileName.substring (0, hash);

    for (const auto& row : rows)
        if (fileName == row.fileName)
            return row.displayName;

    // Cuts at the first dot, so an unlisted "stock:Foo.old.wav" reads as "Foo", and a bare
    // "stock:" gives an empty name.
    const auto dot = fileName.indexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}

juce::String displayNameForPad (const juce::ValueTree& pad)
{
    const auto source = pad.getProperty (ids::sampleSource).toString();
    if (isStockId (source))
        if (auto name = displayNameFor (source); name.isNotEmpty())
            return name;
    // Also reached when a stock source yields an empty name. The result is empty if the sample id
    // is not a stock one, which callers can use as the sign to try another kind of name.
    return displayNameFor (pad.getProperty (ids::sampleId).toString());
}
} // namespace tulo::stockKit
