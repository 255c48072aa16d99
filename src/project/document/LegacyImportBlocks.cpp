/*
 * Supplies what the importers of older projects build on: lookups in parsed JSON, the decoding of
 * a WAV entry into a float buffer, the empty pad tree, step tables and report texts. Every key
 * lookup goes through `memberOf`, and the bare-value readers hold the number conversions that
 * `legacyInt` and `legacyNumber` share. A decoded buffer waits in a slot until
 * `appendImportedPadRecord` moves it into the bundle, and a default rate stands in there when the
 * file stated none.
 */
#include "project/document/LegacyImportBlocks.h"

#include "project/format/ContainerLimits.h"
#include "sampleproc/DecodeBudget.h"
#include "sampleproc/SndfileAudioFormat.h"
#include "state/Identifiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <new>

namespace tulo::project
{
namespace
{
    constexpr double kUnstatedRate = 26041.0; // the older machines' own rate, not 26,040
    constexpr int kTicksPerLegacyStep = 40;
    /** The longest sample a pad load takes. */
    constexpr double maxLegacySampleSeconds = 600.0;
    constexpr const char* claimsMoreThanItHolds = "claims more audio than it holds";
    constexpr const char* longerThanALoad = "longer than 600 s";
    constexpr const char* notFinite = "samples that are not finite";

    // The pointer goes into the object's own property set, so it holds only while that object
    // lives and is not changed. Null means that the key is missing, while a key stored with a null
    // value still gives a pointer; the readers below rest on that difference.
    const juce::var* memberOf (const juce::var& object, const juce::String& key)
    {
        // No identifier has empty text, so no object holds the empty key.
        if (auto* dynamic = object.getDynamicObject(); dynamic != nullptr && key.isNotEmpty())
            return dynamic->getProperties().getVarPointer (juce::Identifier (key));
        return nullptr;
    }

    int truncatedInt (double value)
    {
        // The checks come before the cast because casting a double that int cannot hold is
        // undefined. The upper bound is max + 1.0, which a double holds exactly, so 2147483647.9
        // still truncates to 2147483647 while 2147483648.0 reads INT_MIN.
        if (! std::isfinite (value) || value < static_cast<double> (std::numeric_limits<int>::min())
            || value >= static_cast<double> (std::numeric_limits<int>::max()) + 1.0)
            return std::numeric_limits<int>::min();
        return static_cast<int> (value);
    }
} // namespace

bool legacyHas (const juce::var& object, const juce::String& key) { return memberOf (object, key) != nullptr; }

juce::var legacyGet (const juce::var& object, const juce::String& key)
{
    const auto* found = memberOf (object, key);
    return found != nullptr ? *found : juce::var();
}

juce::String legacyText (const juce::var& object, const juce::String& key, const juce::String& fallback)
{
    const auto* found = memberOf (object, key);
    return found != nullptr ? found->toString() : fallback;
}

bool legacyFlag (const juce::var& object, const juce::String& key, bool fallback)
{
    const auto* found = memberOf (object, key);
    return found != nullptr ? static_cast<bool> (*found) : fallback;
}

int legacyInt (const juce::var& object, const juce::String& key, int fallback)
{
    const auto* found = memberOf (object, key);
    return found != nullptr ? legacyIntValue (*found) : fallback;
}

double legacyNumber (const juce::var& object, const juce::String& key, double fallback)
{
    const auto* found = memberOf (object, key);
    return found != nullptr ? legacyNumberValue (*found) : fallback;
}

int legacyIntValue (const juce::var& value)
{
    if (value.isInt())
        return static_cast<int> (value);
    // A wide integer is compared in 64 bits before it is narrowed, and overflow in either
    // direction gives INT_MIN: 3000000000 reads -2147483648, not INT_MAX.
    if (value.isInt64())
    {
        const auto wide = static_cast<juce::int64> (value);
        return wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max() ? std::numeric_limits<int>::min()
                                                                                                : static_cast<int> (wide);
    }
    // Text takes the path of a double, so "12.9 ms" becomes 12.9 and then 12.
    if (value.isDouble() || value.isString())
        return truncatedInt (legacyNumberValue (value));
    return static_cast<int> (value);
}

double legacyNumberValue (const juce::var& value)
{
    if (value.isString())
        return value.toString().getDoubleValue(); // its leading number
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return static_cast<double> (value);
    return 0.0;
}

// The last entry lies far from its neighbour. With `nearestStepIndex` a time of 51225 ms, halfway
// between 2450 and 100000, still picks index 30, and a longer one picks 31.
const std::array<float, 32> legacyDecayTableMs { 10, 20, 35, 55, 80, 115, 155, 200, 250, 310, 370,
                                                 440, 500, 580, 670, 780, 900, 1030, 1150, 1280, 1400, 1530,
                                                 1650, 1780, 1900, 2010, 2110, 2210, 2300, 2380, 2450, 100000 };

const std::array<float, 32> legacyAttackTableMs { 0, 2, 6, 12, 20, 32, 48, 70, 100, 136, 180,
                                                  230, 290, 350, 420, 490, 560, 630, 690, 750, 800, 840,
                                                  880, 910, 940, 960, 976, 986, 992, 996, 998, 1000 };

const std::array<const char*, 18> legacyImpulseNames { "Small Room", "Small Drum Room", "Nice Drum Room",
                                                       "Cement Blocks 1", "Cement Blocks 2", "French Salon",
                                                       "Chateau de Logne", "Milan Opera", "Wide Echo Hall",
                                                       "Parking Garage", "Prehistoric Cave", "Rays",
                                                       "On a Star", "Uni Spring", "Broken Spring",
                                                       "Vintage Speaker 1", "Vintage Speaker 2", "Radio" };

// Inflates the entry, opens a reader over the bytes, tests the header's claims against them and
// then decodes block by block. `sampleRate` is written on success alone and may then be zero;
// `problem` is written on refusal alone.
std::unique_ptr<juce::AudioBuffer<float>> decodeLegacyWav (ContainerZip& archive, int entryIndex, double& sampleRate, juce::String* problem)
{
    const auto refuse = [problem] (const char* why) -> std::unique_ptr<juce::AudioBuffer<float>>
    {
        if (problem != nullptr)
            *problem = why;
        return nullptr;
    };

    // Through the container's caps: memory follows the bytes that really inflate.
    juce::MemoryBlock bytes;
    // The empty reason is still written, which clears text left from an earlier entry and makes
    // `undecodableLine` say "undecodable".
    if (! readZipEntry (archive, entryIndex, bytes).ok)
        return refuse ("");

    SndfileAudioFormat format (maxLegacySampleSeconds);
    const auto entryBytes = static_cast<juce::int64> (bytes.getSize());
    // The stream reads `bytes` without a copy. `bytes` is declared before the stream and the
    // reader, so it is destroyed after both.
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
    juce::String refusal;
    auto kind = SndfileAudioFormat::Refusal::unread;
    const auto reader = format.createReader (stream, refusal, &kind);
    if (reader == nullptr)
    {
        if (kind == SndfileAudioFormat::Refusal::overBudget)
            return refuse (decodeBudget::overBudgetReason);
        return refuse (kind == SndfileAudioFormat::Refusal::tooLong ? longerThanALoad : "");
    }
    if (readerFileIsCutShort (*reader))
        return refuse (claimsMoreThanItHolds);

    // The header's counts are claims: the buffer is sized only once the entry can hold them,
    // and no longer than a sample load takes.
    const auto channels = static_cast<juce::int64> (reader->numChannels);
    const auto frames = reader->lengthInSamples;
    // A depth under 8 bits divides down to 0, and the `jmax` raises it to 1 so that it cannot
    // become a zero divisor. With no channels the product is still 0, hence the channel check must
    // come before the division below.
    const auto bytesPerFrame = channels * juce::jmax (1, static_cast<int> (reader->bitsPerSample) / 8);
    if (channels <= 0 || channels > ContainerLimits::maxEntryChannels || frames <= 0 || frames > ContainerLimits::maxEntryFrames)
        return refuse ("");
    // Dividing the entry's size avoids a product of large claims that could overflow. A 1000-byte
    // entry of 16-bit stereo has 4 bytes a frame, so it may claim at most 250 frames.
    if (frames > entryBytes / bytesPerFrame)
        return refuse (claimsMoreThanItHolds);
    // A file without a rate is measured at the default, which puts its limit at 600 * 26041 =
    // 15624600 frames and avoids a division by zero.
    const auto rate = reader->sampleRate > 0.0 ? reader->sampleRate : kUnstatedRate;
    if (static_cast<double> (frames) / rate > maxLegacySampleSeconds)
        return refuse (longerThanALoad);

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    try
    {
        buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (channels), static_cast<int> (frames));
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("");
    }
    // Expanded a block at a time: the float copy grows by the block, not by a second whole.
    constexpr int blockFrames = 1 << 16;
    for (juce::int64 start = 0; start < frames; start += blockFrames)
    {
        const auto count = static_cast<int> (juce::jmin<juce::int64> (blockFrames, frames - start));
        if (! reader->read (buffer.get(), static_cast<int> (start), count, start, true, true))
            return refuse (readerFoundNonFiniteSamples (*reader) ? notFinite : "");
    }

    sampleRate = reader->sampleRate;
    return buffer;
}

juce::ValueTree makeImportPadsTree()
{
    juce::ValueTree pads (ids::pads);
    pads.setProperty (ids::activeBank, 0, nullptr);
    pads.setProperty (ids::midiTriggerMode, "bankRelative", nullptr);
    // Children are appended in index order, because `importPadNode` finds banks and pads by child
    // position and not by their index properties.
    for (int b = 0; b < numBanks; ++b)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::bankIndex, b, nullptr);
        for (int s = 0; s < padsPerBank; ++s)
        {
            juce::ValueTree pad (ids::pad);
            pad.setProperty (ids::index, s, nullptr);
            bank.appendChild (pad, nullptr);
        }
        pads.appendChild (bank, nullptr);
    }
    return pads;
}

// The result is a handle to the node inside `pads`, so properties set through it change that tree.
// A bank or slot out of range gives an invalid node, which fails the type test.
juce::ValueTree importPadNode (const juce::ValueTree& pads, int bank, int slot)
{
    const auto bankNode = pads.getChild (bank);
    if (! bankNode.hasType (ids::bank))
        return {};
    const auto padNode = bankNode.getChild (slot);
    return padNode.hasType (ids::pad) ? padNode : juce::ValueTree();
}

int nearestStepIndex (float value, const std::array<float, 32>& table)
{
    // Distances in double: far from the table, float would call several entries equally near.
    auto distance = [value, &table] (int i)
    { return std::abs (static_cast<double> (value) - table[(size_t) i]); };
    // The strict comparison keeps the earlier entry on a tie: 45 ms lies 10 from both 35 and 55 in
    // the decay table, so index 2 wins. A NaN compares as nearer to nothing and gives 0.
    int best = 0;
    for (int i = 1; i < static_cast<int> (table.size()); ++i)
        if (distance (i) < distance (best))
            best = i;
    return best;
}

juce::String legacyBankLetter (int bank) { return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + juce::jlimit (0, numBanks - 1, bank))); }

int legacyTicks (juce::int64 steps)
{
    // The limit is 2147483647 / 40 = 53687091 steps. That many still give 2147483640 ticks and one
    // more would pass the int range, so the comparison comes before the multiplication.
    const auto limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) / kTicksPerLegacyStep;
    if (steps > limit)
        return std::numeric_limits<int>::max();
    if (steps < -limit)
        return std::numeric_limits<int>::min();
    return static_cast<int> (steps * kTicksPerLegacyStep);
}

// `audio.audio` must not be null. Channel count and length are read before the move, after which
// the slot counts as empty again.
void appendImportedPadRecord (ProjectBundle& bundle, int bank, int slot, ImportedPadAudio& audio, const juce::String& sourceName)
{
    PadAudioRecord record;
    record.bank = bank;
    record.pad = slot;
    record.channels = static_cast<juce::uint32> (audio.audio->getNumChannels());
    record.lengthSamples = audio.audio->getNumSamples();
    record.engineRate = record.sourceRate = audio.sampleRate > 0.0 ? audio.sampleRate : kUnstatedRate;
    record.audio = std::move (audio.audio);
    if (sourceName.isNotEmpty())
        record.source = sourceName + ".wav";
    bundle.pads.push_back (std::move (record));
}

// `bank` counts from 0 while `number` is printed as given: bank 1, number 3 and "longer than 600
// s" give "Pad B3 WAV longer than 600 s - skipped".
juce::String undecodableLine (int bank, int number, const juce::String& problem)
{
    return "Pad " + legacyBankLetter (bank) + juce::String (number) + " WAV " + (problem.isNotEmpty() ? problem : juce::String ("undecodable")) + " - skipped";
}
} // namespace tulo::project
