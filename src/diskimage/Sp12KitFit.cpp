/*
 * Turns a project into the contents of an SP-1200 disk, reusing what still matches the disk the
 * project was imported from. The stored disk is decoded and also imported afresh; a pad, segment
 * or song equal to its imported twin takes over the origin's record, and the rest is converted.
 * Pads come first, because the tuning table and slot levels they fill steer the conversion of
 * segments. Placement, songs, mixes and the sequence bytes follow. Problems gather as errors
 * without stopping the pass, and the disk is filled in at the end only if there are none.
 */
#include "diskimage/Sp12KitFit.h"

#include "diskimage/KitPacking.h"
#include "diskimage/OriginDiskReuse.h"
#include "diskimage/Sp12SoundConversion.h"
#include "diskimage/SpModeBudget.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

#include <map>
#include <set>

namespace tulo::sp1200
{
namespace
{
    // The origin disk in two forms: `image` and `region` hold the records that can be copied back,
    // `imported` is the project tree the same bytes give on import. Edits are found by comparing
    // with `imported`; what is then kept comes from the records.
    struct Origin
    {
        Sp12Image image;
        SequenceData region;
        juce::ValueTree imported;
        std::map<int, SequenceSegment> segments;
        std::map<int, SequenceSong> songs;
    };

    // Empty both when no disk is stored and when one cannot be read; the caller tells the two
    // apart by looking at the stored block itself.
    std::optional<Origin> readOrigin (const project::ProjectBundle& bundle)
    {
        const auto& stored = bundle.diskImageSp12;
        if (stored.isEmpty())
            return std::nullopt;
        const auto* data = static_cast<const std::uint8_t*> (stored.getData());
        const Bytes bytes (data, data + stored.getSize());
        Origin origin;
        project::ProjectBundle imported;
        // One failing step gives up the whole origin, since reuse needs the records and the
        // imported tree to describe the same disk.
        if (! decodeSp12Image (bytes, origin.image).ok || ! parseSequenceRegion (origin.image.sequenceRegion, origin.region).ok
            || ! importDiskToProject (bytes, imported, nullptr, bundle.diskFromSp12File).ok)
            return std::nullopt;
        origin.imported = imported.state;
        for (const auto& s : origin.region.segments)
            origin.segments[s.index] = s;
        for (const auto& s : origin.region.songs)
            origin.songs[s.index] = s;
        return origin;
    }

    // A child without an index counts as 0, and of two children with one index the later wins.
    std::map<int, juce::ValueTree> childrenByIndex (const juce::ValueTree& node, const juce::Identifier& type)
    {
        std::map<int, juce::ValueTree> byIndex;
        for (const auto& child : node)
            if (child.hasType (type))
                byIndex[static_cast<int> (child.getProperty (ids::index, 0))] = child;
        return byIndex;
    }

    // Borrowed pointer into the bundle's pad list, null when the pad has no entry; the first match
    // wins.
    const project::PadAudioRecord* findPadEntry (const project::ProjectBundle& bundle, int bank, int pad)
    {
        for (const auto& entry : bundle.pads)
            if (entry.bank == bank && entry.pad == pad)
                return &entry;
        return nullptr;
    }

    const Sp12Sound* soundInSlot (const std::vector<Sp12Sound>& sounds, int slot)
    {
        for (const auto& sound : sounds)
            if (sound.slot == slot)
                return &sound;
        return nullptr;
    }

    // Compares contents, not pointers. A missing buffer equals nothing, not even another missing
    // one, so a sound without samples never passes as unchanged.
    bool sameWords (const SharedSamples& a, const SharedSamples& b) { return a != nullptr && b != nullptr && *a == *b; }

    // Counts the node itself as well as its descendants, so it can be given a container or a
    // single slot.
    int countEffectSlots (const juce::ValueTree& tree)
    {
        if (! tree.isValid())
            return 0;
        int count = tree.hasType (ids::effectSlot) ? 1 : 0;
        for (const auto& child : tree)
            count += countEffectSlots (child);
        return count;
    }

    // Searches the whole subtree and stops at the first strip value further than 0.000001 from
    // zero; a property that is not set counts as flat.
    bool hasStripProcessing (const juce::ValueTree& tree)
    {
        for (const auto& id : { ids::stripGain, ids::stripEqHi, ids::stripEqHiMid, ids::stripEqLoMid, ids::stripEqLow, ids::stripComp })
            if (const auto* value = tree.getPropertyPointer (id); value != nullptr && std::abs (static_cast<double> (*value)) > 0.000001)
                return true;
        for (const auto& child : tree)
            if (hasStripProcessing (child))
                return true;
        return false;
    }

    bool usesMultiMode (const juce::ValueTree& state)
    {
        for (const auto& bank : state.getChildWithName (ids::pads))
            if (bank.hasType (ids::bank) && static_cast<int> (bank.getChildWithName (ids::multiMode).getProperty (ids::multiActiveMode, 0)) != 0)
                return true;
        return false;
    }

    // A zero count leaves no line, which matters because the number of lines is itself reported.
    void addCount (juce::StringArray& notes, const char* label, int count)
    {
        if (count > 0)
            notes.add (juce::String (label) + juce::String (count));
    }

    /** Keeps, leaves out or converts each child by the reuse rules; returns the converted
        children in a fresh list node and whether any is new to the origin disk. */
    template <typename Record, typename Same>
    juce::ValueTree sortOut (const juce::ValueTree& list, const juce::Identifier& listType, const juce::Identifier& type, const juce::Identifier& content,
                             const std::map<int, Record>* originRecords, const std::map<int, juce::ValueTree>& imported,
                             Same&& same, std::vector<Record>& kept, bool& anyNew)
    {
        juce::ValueTree converted (listType);
        for (const auto& child : list)
        {
            if (! child.hasType (type))
                continue;
            const auto index = static_cast<int> (child.getProperty (ids::index, 0));
            const Record* origin = nullptr;
            if (originRecords != nullptr)
                if (const auto found = originRecords->find (index); found != originRecords->end())
                    origin = &found->second;
            const auto hasOrigin = origin != nullptr;
            // An empty child the origin never had is dropped without counting as new. One the
            // origin did have goes on, so that emptying it is carried to the disk.
            if (! hasOrigin && child.getChildWithName (content).getNumChildren() == 0)
                continue;
            const auto twin = imported.find (index);
            // The origin's record is copied whole, without conversion, and produces no notes.
            if (hasOrigin && twin != imported.end() && same (child, twin->second))
            {
                kept.push_back (*origin);
                continue;
            }
            // An edited child with an origin record does not count as new; only an index absent
            // from the origin does. Without an origin, each child that gets this far is new.
            anyNew = anyNew || ! hasOrigin;
            // A ValueTree node has one parent, so appending the child itself would pull it out of
            // the bundle's own tree.
            converted.appendChild (child.createCopy(), nullptr);
        }
        return converted;
    }

    // Converted records take over the pointer of the origin record with the same index, then join
    // the kept ones in index order: kept 1 and 4 with converted 2 give 1, 2, 4.
    template <typename Record>
    void mergeByIndex (std::vector<Record>& kept, std::vector<Record> converted, const std::map<int, Record>* originRecords)
    {
        for (auto& record : converted)
        {
            if (originRecords != nullptr)
                if (const auto found = originRecords->find (record.index); found != originRecords->end())
                    record.pointer = found->second.pointer;
            kept.push_back (std::move (record));
        }
        std::stable_sort (kept.begin(), kept.end(), [] (const auto& a, const auto& b)
                          { return a.index < b.index; });
    }
} // namespace

Sp12KitFit fitSp12Kit (const project::ProjectBundle& bundle, bool allowAllSegments)
{
    Sp12KitFit fit;
    const auto& state = bundle.state;
    auto origin = readOrigin (bundle);
    // A stored disk that cannot be read is a note, not an error: the export goes on as if the
    // project had never come from a disk.
    if (! bundle.diskImageSp12.isEmpty() && ! origin.has_value())
        fit.notes.add ("Origin lost - fresh");

    // Pads.
    KitTuningTable table;
    // Indexed by disk slot, like the tuning table, not by the pad number `n` of the loop below.
    // Both must be complete before the segments are converted.
    SlotLevels levels {};
    Sp12ConversionCounts totals;
    std::vector<Sp12Sound> sounds;
    std::set<int> usedSlots;
    int instrumentPads = 0;
    // Set by edited and added pads. A removed pad does not set it; the comparison of origin slots
    // with `usedSlots` finds that case.
    bool kitChanged = false;
    const auto pads = state.getChildWithName (ids::pads);
    const auto importedPads = origin.has_value() ? origin->imported.getChildWithName (ids::pads) : juce::ValueTree();
    for (int n = 0; n < 32; ++n)
    {
        const auto bank = n / 8, padInBank = n % 8;
        const auto slot = diskSlotForPad (n);
        const auto s = static_cast<size_t> (slot);
        const auto pad = project::SpModeBudget::findPadTree (pads, bank, padInBank);
        // An instrument pad is left out even if it has audio. Its slot stays out of `usedSlots`,
        // so an origin sound there forces a new placement.
        if (pad.getChildWithName (ids::padInstrument).isValid())
        {
            ++instrumentPads;
            continue;
        }
        const auto* entry = findPadEntry (bundle, bank, padInBank);
        if (entry == nullptr || padEntryAudio (*entry) == nullptr)
            continue;
        // Runs for untouched pads too, since the converted words are needed for the comparison
        // with the origin's sound.
        const auto conversion = convertPadToSp12Sound (pad, *entry, slot);
        // The loop goes on after the error, so one run names each pad that is too long, with one
        // LCD line apiece.
        if (conversion.tooLong)
        {
            fit.errors.add ("Pad " + padSlotLabel (slot) + " too long");
            fit.lcdLines.add ("TRUNCATE PAD " + padSlotLabel (slot));
            totals.add (conversion.counts);
            continue;
        }
        if (conversion.skipped)
        {
            totals.add (conversion.counts);
            continue;
        }
        const auto* kept = origin.has_value() ? soundInSlot (origin->image.sounds, slot) : nullptr;
        const auto importedPad = project::SpModeBudget::findPadTree (importedPads, bank, padInBank);
        // The pad tree alone does not prove that the audio is the same, so the words are compared
        // as well.
        const auto unchanged = kept != nullptr && importedPad.isValid() && samePad (pad, importedPad)
                               && sameWords (conversion.sound.samples, kept->samples);

        table.baseTuning[s] = readPadTuning (pad).semitones;
        table.loaded[s] = true;
        if (unchanged)
        {
            // The origin's sound goes out with its placement and lead words. The counts of the
            // unused conversion are left out of the totals, as nothing was lost.
            sounds.push_back (*kept);
            levels[s] = kept->levelCode;
            table.decayMode[s] = kept->decayMode;
        }
        else
        {
            kitChanged = true;
            totals.add (conversion.counts);
            levels[s] = conversion.sound.levelCode;
            table.decayMode[s] = conversion.sound.decayMode;
            sounds.push_back (conversion.sound);
        }
        usedSlots.insert (slot);
    }

    // Tunings.
    const auto sequencer = state.getChildWithName (ids::sequencer);
    // Needs the base tuning and decay mode of each loaded slot, so it follows the pad loop;
    // `exportBase` is read after it.
    reportDecayLocks (sequencer, table, fit.notes);
    // Replaces the tune code of kept and converted sounds alike: a base of 0 gives 16, a base of
    // -3 gives 13. Sounds in decay mode hold a decay time in the same field and are passed over.
    for (auto& sound : sounds)
        if (! sound.decayMode)
            sound.tuneDecayCode = table.exportBase[static_cast<size_t> (sound.slot)] + 16;

    // Placement.
    const auto keepLayout = origin.has_value() && ! kitChanged
                            && std::all_of (origin->image.sounds.begin(), origin->image.sounds.end(), [&usedSlots] (const Sp12Sound& s)
                                            { return usedSlots.count (s.slot) > 0; });
    // One changed, added or removed pad is enough to place the whole kit again.
    if (! keepLayout && ! sounds.empty())
    {
        for (size_t i = 0; i < sounds.size(); ++i)
        {
            // Old positions are cleared first. If placement then fails they stay empty, and the
            // check for segments 2-5 below adds no second error.
            sounds[i].segment.reset();
            sounds[i].startAddr.reset();
            // Equal words in separate buffers become one shared buffer before placement. The
            // pointer test comes first to spare a comparison of words already shared.
            for (size_t j = 0; j < i; ++j)
                if (sounds[j].samples != sounds[i].samples && sameWords (sounds[j].samples, sounds[i].samples))
                {
                    sounds[i].samples = sounds[j].samples;
                    break;
                }
        }
        const auto placed = fitKitToSegments (sounds, allowAllSegments);
        if (! placed.ok)
        {
            fit.errors.add ("Kit over disk space");
            fit.lcdLines.add ("KIT OVER DISK SPACE");
        }
        else
        {
            // Placement `i` belongs to sound `i`, so the sounds must not be reordered between the
            // fit and this loop.
            for (size_t i = 0; i < sounds.size(); ++i)
            {
                sounds[i].segment = placed.placements[i].segment;
                sounds[i].startAddr = placed.placements[i].startAddr;
            }
        }
    }
    // Covers a kept origin layout as well as a new placement: a kept sound in segment 3 is
    // refused, one in segment 6 passes. A sound with an allocated length of 0 is exempt, while an
    // unknown length counts as occupying its segment.
    if (! allowAllSegments
        && std::any_of (sounds.begin(), sounds.end(), [] (const Sp12Sound& s)
                        { return s.segment.has_value() && *s.segment >= 2 && *s.segment <= 5
                                 && (! s.allocatedLength.has_value() || *s.allocatedLength != 0); }))
    {
        fit.errors.add ("Kit uses segs 2-5");
        fit.lcdLines.add ("REPACK FOR ORIGINAL DISK?");
        fit.question = "Sounds sit in banks 2-5; an original SP-1200 disk holds banks 0, 1, 6, 7 only.";
    }

    // Segments and songs.
    bool anyNew = false;
    SequenceData region;
    {
        const auto importedSegments = origin.has_value() ? childrenByIndex (origin->imported.getChildWithName (ids::sequencer).getChildWithName (ids::segments), ids::segment)
                                                         : std::map<int, juce::ValueTree> {};
        const auto* originSegments = origin.has_value() ? &origin->segments : nullptr;
        // Being unedited is not enough to keep a segment: its tunings must also hold against the
        // new table, so a change to a pad can force the conversion of a segment nobody touched.
        auto converted = sortOut (
            sequencer.getChildWithName (ids::segments), ids::segments, ids::segment, ids::events, originSegments, importedSegments,
            [&table] (const juce::ValueTree& c, const juce::ValueTree& twin)
            { return sameSegment (c, twin) && segmentTuningsHold (c, table); },
            region.segments, anyNew);
        // The converted list is wrapped in a sequencer node, the same shape it has in the project
        // state.
        juce::ValueTree fresh (ids::sequencer);
        fresh.appendChild (converted, nullptr);
        mergeByIndex (region.segments, reportEvents (fresh, fit.notes, &table, &levels), originSegments);
    }
    {
        const auto songs = state.getChildWithName (ids::songs);
        const auto importedSongs = origin.has_value() ? childrenByIndex (origin->imported.getChildWithName (ids::songs), ids::song)
                                                      : std::map<int, juce::ValueTree> {};
        const auto* originSongs = origin.has_value() ? &origin->songs : nullptr;
        auto converted = sortOut (
            songs, ids::songs, ids::song, ids::steps, originSongs, importedSongs,
            [] (const juce::ValueTree& c, const juce::ValueTree& twin)
            { return sameSong (c, twin); },
            region.songs, anyNew);
        // A missing, zero, negative or NaN tempo becomes 90.
        const auto bpm = static_cast<double> (state.getChildWithName (ids::metadata).getProperty (ids::bpm, 90.0));
        mergeByIndex (region.songs, reportSongSteps (converted, bpm > 0.0 ? bpm : 90.0, fit.notes), originSongs);
    }

    // Mixes.
    const auto mixes = state.getChildWithName (ids::mixes);
    if (origin.has_value())
        region.storedMixes = matchOriginMixes (mixes, origin->imported.getChildWithName (ids::mixes), origin->region.storedMixes, fit.notes);
    else
        region.storedMixes = reportMixes (mixes.isValid() ? mixes : juce::ValueTree (ids::mixes), fit.notes);

    // Sequence region: over the origin's bytes when nothing new asks for a fresh layout.
    Bytes regionBytes;
    // Stays false when the origin's bytes are not reused; the region is then serialized from
    // nothing further down.
    bool laidOver = false;
    if (origin.has_value() && origin->image.sequenceRegion.size() == static_cast<size_t> (sequence::regionBytes) && ! anyNew)
    {
        // Works on a copy, so `region` stays without the origin's canvas and water marks if the
        // overlay is turned down.
        auto over = region;
        over.canvas = origin->image.sequenceRegion;
        over.segmentsHighWater = origin->region.segmentsHighWater;
        over.songsLowWater = origin->region.songsLowWater;
        Bytes bytes;
        SequenceData parsed;
        // The overlay is accepted only if its bytes parse back to the same data; otherwise a note
        // is left and the fresh layout takes over.
        if (serializeSequenceRegion (over, bytes).ok && parseSequenceRegion (bytes, parsed).ok && sameSequenceRegion (parsed, over))
        {
            regionBytes = std::move (bytes);
            laidOver = true;
        }
        else
        {
            fit.notes.add ("Seq repacked fresh");
        }
    }
    // Looks at kept and converted segments alike, even when the overlay succeeded, and reports the
    // first problem only.
    const auto unreadable = std::find_if (region.segments.begin(), region.segments.end(), [] (const auto& s)
                                          { return segmentReadBackProblem (s).isNotEmpty(); });
    if (unreadable != region.segments.end())
    {
        // A segment the machine's reader would skip would be lost from the disk without a word.
        fit.errors.add (segmentReadBackProblem (*unreadable));
        fit.lcdLines.add ("SEG " + juce::String (unreadable->index) + " WONT READ BACK");
    }
    else if (! laidOver && ! serializeSequenceRegion (region, regionBytes).ok)
    {
        fit.errors.add ("Sequence too large");
        fit.lcdLines.add ("TOO MANY EVENTS/SONGS");
    }

    // Summary and lost features.
    addCount (fit.notes, "Inst pads skip: ", instrumentPads);
    addCount (fit.notes, "Cents rounded: ", totals.centsRounded);
    addCount (fit.notes, "Stereo summed: ", totals.stereoSummed);
    addCount (fit.notes, "Stereo cancels: ", totals.stereoCancels);
    addCount (fit.notes, "Decay dropped: ", totals.decayDropped);
    addCount (fit.notes, "Channels clamped: ", totals.channelsClamped);
    addCount (fit.notes, "Loops dropped: ", totals.loopsDropped);
    addCount (fit.notes, "Level provis: ", totals.levelProvisional);
    addCount (fit.notes, "Tiny pads skip: ", totals.tinyPadsSkipped);
    addCount (fit.notes, "Resample fail: ", totals.resampleFailed);
    if (countEffectSlots (state.getChildWithName (ids::masterEffects)) + countEffectSlots (state.getChildWithName (ids::channelEffects)) > 0)
        fit.notes.add ("Effects lost");
    if (hasStripProcessing (state))
        fit.notes.add ("EQ-comp lost");
    if (usesMultiMode (state))
        fit.notes.add ("Multi-Mode flat");

    // Counts note lines, not the items in them: "Cents rounded: 5" adds one. It is taken before
    // the early return, so a failed fit reports it too.
    fit.wontExportCount = fit.notes.size();
    if (! fit.errors.isEmpty())
        return fit;
    if (origin.has_value())
    {
        // These bytes survive a changed kit; without an origin the defaults of `Sp12Image` stand.
        fit.disk.head = origin->image.head;
        fit.disk.preservedByteA = origin->image.preservedByteA;
        fit.disk.preservedByteB = origin->image.preservedByteB;
        // The raw table and sample memory match the sounds only while the layout is kept.
        // Otherwise both stay empty in the result.
        if (keepLayout && origin->image.soundTable.size() == static_cast<size_t> (layout::soundTableBytes)
            && origin->image.sampleMemory.size() == static_cast<size_t> (layout::sampleMemoryBytes))
        {
            fit.disk.soundTable = origin->image.soundTable;
            fit.disk.sampleMemory = origin->image.sampleMemory;
        }
    }
    fit.disk.sounds = std::move (sounds);
    fit.disk.sequenceRegion = std::move (regionBytes);
    fit.ok = true;
    return fit;
}
} // namespace tulo::sp1200
