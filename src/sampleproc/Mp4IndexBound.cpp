/*
 * Works out from an MP4's boxes how many index entries and decoded samples the file claims, and
 * refuses it when either is over its limit. One pass over the top-level boxes does two jobs:
 * readMovie and readFragment gather the claims of each track, then walk and found look for sample
 * tables, edit lists and compressed movie headers in the other places FFmpeg may read them. Both
 * share the set of table positions already read, so on each box the gathering has to come first.
 * If the verdict is still open at the end, judge weighs the totals. A file that passes may carry
 * patches, which applyPatches lays over bytes after they are read.
 */
#include "sampleproc/Mp4IndexBound.h"

#include "sampleproc/Mp4Boxes.h"

extern "C"
{
#include <libavformat/avio.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace tulo::mp4IndexBound
{
namespace
{
    using mp4Boxes::bigEndian;
    using mp4Boxes::Box;
    using mp4Boxes::fourCc;
    using mp4Boxes::maxBoxesPerLevel;
    using mp4Boxes::mediaScaleField;
    using mp4Boxes::movieScaleField;
    using mp4Boxes::readAt;
    using mp4Boxes::readField;
    using mp4Boxes::trackIdField;

    // A fragmented file has a moof and an mdat a fragment; more top-level boxes than this is
    // no file of sound a pad could take, and FFmpeg would walk them all.
    constexpr int maxTopLevelBoxes = 1 << 16;
    constexpr int scanBlockSize = 1 << 16;
    // FFmpeg refuses boxes nested deeper than ten; a walk past that finds nothing it reads.
    constexpr int maxDepth = 12;
    // A total for the whole pass, as boxesWalked is not reset from one top-level box to the next.
    constexpr int maxBoxesWalked = 1 << 20;
    // The edits read to find the first plain one.
    constexpr int maxEditsLookedAt = 4096;

    // The types that both scan and found test for. A type added to one test needs adding to the
    // other, or it is either not noticed or dropped on arrival.
    constexpr std::uint32_t elstType = fourCc ("elst");
    constexpr std::uint32_t cmovType = fourCc ("cmov");
    constexpr std::uint32_t stszType = fourCc ("stsz");
    constexpr std::uint32_t stz2Type = fourCc ("stz2");
    constexpr std::uint32_t trunType = fourCc ("trun");
    constexpr std::uint32_t sttsType = fourCc ("stts");

    /** A box as FFmpeg takes it: one that claims to run past what holds it ends there. */
    std::optional<Box> clampedBoxAt (AVIOContext& io, std::int64_t position, std::int64_t limit)
    {
        return mp4Boxes::boxAt (io, position, limit, mp4Boxes::Overrun::clamped);
    }

    // A position past `end` makes the difference negative and gives nullopt, so callers may add
    // field offsets to a body without first checking that the body is that long.
    std::optional<std::uint32_t> read32 (AVIOContext& io, std::int64_t position, std::int64_t end)
    {
        std::array<std::uint8_t, 4> bytes {};
        if (end - position < 4 || ! readAt (io, position, bytes.data(), 4))
            return std::nullopt;
        return (std::uint32_t) bigEndian (bytes.data(), 4);
    }

    /** The first box of a type inside `parent`, boxes taken as FFmpeg takes them. */
    std::optional<Box> findInside (AVIOContext& io, const Box& parent, std::uint32_t type)
    {
        return mp4Boxes::findBox (io, parent.body, parent.end, type, mp4Boxes::Overrun::clamped);
    }

    std::optional<Box> findInside (AVIOContext& io, const Box& parent, std::initializer_list<std::uint32_t> path)
    {
        return mp4Boxes::findPath (io, parent, path, mp4Boxes::Overrun::clamped);
    }

    /** Calls `entry` with each fixed-size entry of a table box (a full box with a 32-bit count),
        as many as the box holds, read a block at a time. */
    template <typename Entry>
    void forEachEntry (AVIOContext& io, const Box& box, int entrySize, Entry&& entry)
    {
        // Version and flags take the first 4 bytes of the body and the count the next 4, so
        // entries begin at 8.
        const auto claimed = read32 (io, box.body + 4, box.end);
        if (! claimed.has_value())
            return;
        // The smaller of claim and space: a body of 32 bytes holds (32 - 8) / 8 = 3 entries of 8
        // bytes, even if the count says four billion.
        const auto held = std::min<std::int64_t> (*claimed, (box.end - box.body - 8) / entrySize);
        std::vector<std::uint8_t> block;
        constexpr std::int64_t entriesPerBlock = 4096;
        for (std::int64_t first = 0; first < held; first += entriesPerBlock)
        {
            const auto count = (int) std::min (entriesPerBlock, held - first);
            block.resize ((size_t) (count * entrySize));
            // A failed read ends the loop quietly; entries already handed over stay counted.
            if (! readAt (io, box.body + 8 + first * entrySize, block.data(), (int) block.size()))
                return;
            // The pointer leads into `block`, which the next round overwrites, so `entry` has to
            // take what it needs during the call.
            for (int i = 0; i < count; ++i)
                entry (block.data() + i * entrySize);
        }
    }

    /** What a track's boxes claim. */
    struct Track
    {
        // Matches the track to its fragments and their default durations; 0 when no track header
        // could be read.
        std::uint32_t id = 0;
        bool sound = false;
        // At 0 the decoded size cannot be worked out, and judge then holds the track to the index
        // limit alone.
        std::int64_t mediaScale = 0;
        double rate = 0.0; // the sample entry's
        // Kept at 1 or more, because judge multiplies by it and a zero would make any length weigh
        // nothing.
        int channels = 1;
        std::int64_t sizedSamples = 0; // stsz, stz2
        std::int64_t timedSamples = 0; // the counts of stts
        double timedDuration = 0.0; // in the media's timescale
        bool oneFrameASample = false; // stts of one entry, each sample one unit: indexed by chunk
        std::int64_t chunks = 0; // stco, co64
        double chunkedSamples = 0.0; // stsc over the chunks of stco
        double editedSeconds = 0.0; // what the edit list plays
    };

    // The sums for one track id over all the fragments of the file.
    struct Fragments
    {
        std::int64_t samples = 0;
        double duration = 0.0; // in the media's timescale, where the fragments say
    };

    // Meant for one run: totals, the set of tables read and the verdict build up in the members
    // and are not reset.
    class Walker
    {
    public:
        explicit Walker (AVIOContext& stream) : io (stream) {}

        Screening run()
        {
            // An empty stream, or one that cannot tell its size (a negative result), yields a
            // default Screening with nothing read.
            const auto fileEnd = avio_size (&io);
            if (fileEnd <= 0)
                return {};

            auto position = (std::int64_t) 0;
            auto sawMovie = false;
            for (int visited = 0; position < fileEnd; ++visited)
            {
                if (visited >= maxTopLevelBoxes)
                    return refuse (Verdict::unreadable);
                const auto box = clampedBoxAt (io, position, fileEnd);
                // Fewer than 8 bytes left or a broken header ends the pass, but what was gathered
                // before it is still judged.
                if (! box.has_value())
                    break;
                position = box->end;

                // FFmpeg reads the first movie header alone, and any box it knows at the top.
                if (box->type == fourCc ("moov"))
                {
                    // This skips the walk below as well, so a second movie header adds neither
                    // claims nor patches.
                    if (sawMovie)
                        continue;
                    sawMovie = true;
                    readMovie (*box);
                }
                else if (box->type == fourCc ("moof"))
                {
                    // Runs before the walk below, which would otherwise count the same trun boxes
                    // a second time as stray tables.
                    readFragment (*box);
                }
                if (isContainer (box->type))
                    walk (*box, 0);
                else
                    found (box->start, box->type, fileEnd);
                // The helpers return nothing; a refusal shows in the shared verdict, which is why
                // it is looked at after each box.
                if (screening.verdict != Verdict::open)
                    return screening;
            }
            judge();
            return screening;
        }

    private:
        // Sets the verdict that stops the loops around the caller, and drops patches gathered so
        // far, so a refused file carries none. Callers deeper in the walk ignore the returned
        // copy.
        Screening refuse (Verdict verdict)
        {
            screening.verdict = verdict;
            screening.patches.clear();
            return screening;
        }

        void readMovie (const Box& movie)
        {
            // Found ahead of the loop, wherever it sits in the movie, because readEdits divides by
            // this scale and skips the edit list while it is 0.
            if (const auto header = findInside (io, movie, fourCc ("mvhd")))
                movieScale = (std::int64_t) readField (io, *header, movieScaleField).value_or (0);

            auto position = movie.body;
            for (int visited = 0; visited < maxBoxesPerLevel && position < movie.end; ++visited)
            {
                const auto box = clampedBoxAt (io, position, movie.end);
                if (! box.has_value())
                    break;
                position = box->end;
                if (box->type == fourCc ("trak"))
                    readTrack (*box);
                else if (box->type == fourCc ("mvex"))
                    readTrackDefaults (*box);
            }
        }

        // Stores each track's default sample duration, the last resort of readTrackFragment when
        // neither the run nor its tfhd gives one. A repeated track id keeps the later value.
        void readTrackDefaults (const Box& extends)
        {
            auto position = extends.body;
            for (int visited = 0; visited < maxBoxesPerLevel && position < extends.end; ++visited)
            {
                const auto box = clampedBoxAt (io, position, extends.end);
                if (! box.has_value())
                    break;
                position = box->end;
                // Read before the type is known, which does no harm: the values are kept for a
                // trex box alone, and a box too short for them gives nullopt.
                const auto id = read32 (io, box->body + 4, box->end);
                const auto duration = read32 (io, box->body + 12, box->end);
                if (box->type == fourCc ("trex") && id.has_value() && duration.has_value())
                    defaultDurations[*id] = *duration;
            }
        }

        // Gathers one track's claims. Any part that is absent or unreadable leaves its default,
        // and the track is still added, so that judge can weigh the parts that were found.
        void readTrack (const Box& trak)
        {
            Track track;
            if (const auto header = findInside (io, trak, fourCc ("tkhd")))
                track.id = (std::uint32_t) readField (io, *header, trackIdField).value_or (0);
            if (const auto media = findInside (io, trak, { fourCc ("mdia"), fourCc ("mdhd") }))
                track.mediaScale = (std::int64_t) readField (io, *media, mediaScaleField).value_or (0);
            // Has to be settled before the sample table is read, since readSampleEntry leaves rate
            // and channels alone on a track not marked as sound.
            if (const auto handler = findInside (io, trak, { fourCc ("mdia"), fourCc ("hdlr") }))
                track.sound = read32 (io, handler->body + 8, handler->end) == fourCc ("soun");

            if (const auto table = findInside (io, trak, { fourCc ("mdia"), fourCc ("minf"), fourCc ("stbl") }))
                readSampleTable (*table, track);
            if (const auto list = findInside (io, trak, { fourCc ("edts"), fourCc ("elst") }))
                readEdits (*list, track);
            tracks.push_back (track);
        }

        void readSampleEntry (const Box& descriptions, Track& track)
        {
            // The first description alone is read; the 8 bytes skipped are version, flags and the
            // entry count.
            const auto entry = clampedBoxAt (io, descriptions.body + 8, descriptions.end);
            if (! entry.has_value() || ! track.sound)
                return;
            std::array<std::uint8_t, 44> fields {};
            // The older layouts need 28 bytes and version 2 needs 44, so up to 44 are read and a
            // shorter entry leaves the rest zero.
            if (entry->end - entry->body < 28 || ! readAt (io, entry->body, fields.data(), (int) std::min<std::int64_t> (44, entry->end - entry->body)))
                return;
            const auto version = bigEndian (fields.data() + 8, 2);
            if (version == 2 && entry->end - entry->body >= 44)
            {
                // The rate is a big-endian 64-bit float: its bytes are put together as an integer,
                // then copied bit for bit into the double. A NaN or negative rate later fails
                // judge's test for a positive one, and the media scale stands in.
                std::uint64_t bits = bigEndian (fields.data() + 32, 8);
                double rate = 0.0;
                std::memcpy (&rate, &bits, sizeof (rate));
                track.rate = rate;
                // Capped at 65,536 before the cast, as the 32-bit field can hold more than an int.
                track.channels = (int) std::min<std::uint64_t> (bigEndian (fields.data() + 40, 4), 1 << 16);
            }
            else
            {
                track.channels = (int) bigEndian (fields.data() + 16, 2);
                // The whole-number half of a 16.16 fixed-point rate: the bytes AC 44 00 00 give
                // 0xAC44, which is 44,100.
                track.rate = (double) bigEndian (fields.data() + 24, 2);
            }
            track.channels = std::max (track.channels, 1);
        }

        // Reads the counts of one stbl and enters the positions of its size and time tables in
        // `walked`, so that found does not add them to the strays. Boxes may come in any order;
        // what depends on two of them waits until the loop is over.
        void readSampleTable (const Box& table, Track& track)
        {
            std::int64_t chunks = 0;
            std::optional<Box> chunkRuns;
            auto position = table.body;
            for (int visited = 0; visited < maxBoxesPerLevel && position < table.end; ++visited)
            {
                const auto box = clampedBoxAt (io, position, table.end);
                if (! box.has_value())
                    break;
                position = box->end;
                switch (box->type)
                {
                    case fourCc ("stsd"):
                        readSampleEntry (*box, track);
                        break;
                    case stszType:
                        // The count is believed as claimed, not held to the box's length, because
                        // a table with one size common to all samples has no entries behind its
                        // count. The largest of several tables stands.
                        track.sizedSamples = std::max<std::int64_t> (track.sizedSamples, read32 (io, box->body + 8, box->end).value_or (0));
                        walked.insert (box->start);
                        break;
                    case stz2Type:
                        track.sizedSamples = std::max<std::int64_t> (track.sizedSamples, read32 (io, box->body + 8, box->end).value_or (0));
                        walked.insert (box->start);
                        break;
                    case sttsType:
                    {
                        walked.insert (box->start);
                        std::int64_t entries = 0;
                        std::uint32_t lastDelta = 0;
                        // A later stts replaces an earlier one, where the size tables keep their
                        // maximum.
                        track.timedSamples = 0;
                        track.timedDuration = 0.0;
                        forEachEntry (io, *box, 8, [&] (const std::uint8_t* entry)
                                      {
                                          const auto count = bigEndian (entry, 4);
                                          // Each entry is a count of samples and the duration they
                                          // share. One entry of 441,000 samples lasting 1 unit
                                          // gives 441,000 samples, a duration of 441,000 and
                                          // oneFrameASample true.
                                          lastDelta = (std::uint32_t) bigEndian (entry + 4, 4);
                                          track.timedSamples += (std::int64_t) count;
                                          track.timedDuration += (double) count * lastDelta;
                                          ++entries; });
                        track.oneFrameASample = entries == 1 && lastDelta == 1;
                        break;
                    }
                    case fourCc ("stco"):
                    case fourCc ("co64"):
                        chunks = read32 (io, box->body + 4, box->end).value_or (0);
                        track.chunks = chunks;
                        break;
                    case fourCc ("stsc"):
                        // Only remembered here: the runs can't be summed until the number of
                        // chunks is known, and that box may come later.
                        chunkRuns = box;
                        break;
                    default:
                        break;
                }
            }

            // Each run of chunks holds its count of samples a chunk, up to the next run's first.
            if (chunkRuns.has_value() && chunks > 0)
            {
                // With 10 chunks and the runs (from 1, 4 a chunk) and (from 8, 2 a chunk), the
                // second entry closes the first run with 7 * 4 = 28 samples, and the step after
                // the loop adds 3 * 2 = 6, making 34.
                std::int64_t previousFirst = 0;
                double previousPerChunk = 0.0;
                auto total = 0.0;
                forEachEntry (io, *chunkRuns, 12, [&] (const std::uint8_t* entry)
                              {
                                  // A run said to start past the last chunk is moved to just after
                                  // it, so the run before it still ends at the last chunk.
                                  const auto first = std::min<std::int64_t> ((std::int64_t) bigEndian (entry, 4), chunks + 1);
                                  if (previousFirst > 0 && first > previousFirst)
                                      total += (double) (first - previousFirst) * previousPerChunk;
                                  // Chunks count from 1, so a run that claims to start at 0 is
                                  // taken from 1; 0 is left to mean that no run has been seen.
                                  previousFirst = std::max<std::int64_t> (first, 1);
                                  previousPerChunk = (double) bigEndian (entry + 4, 4); });
                // Closes the last run, which has no successor. It adds nothing when that run was
                // moved past the last chunk.
                if (previousFirst > 0 && previousFirst <= chunks)
                    total += (double) (chunks + 1 - previousFirst) * previousPerChunk;
                track.chunkedSamples = total;
            }
        }

        // Adds up the seconds the edit list plays, which can be far more than the track holds when
        // edits repeat it. Durations are in the movie's timescale: 90,000 units at a scale of 600
        // are 150 seconds.
        void readEdits (const Box& list, Track& track)
        {
            std::array<std::uint8_t, 1> version {};
            if (! readAt (io, list.body, version.data(), 1) || version[0] > 1 || movieScale <= 0)
                return;
            const auto wide = version[0] == 1;
            // An entry is a duration, a media time and 4 bytes of playing rate: 8 + 8 + 4 bytes in
            // version 1, 4 + 4 + 4 in version 0.
            forEachEntry (io, list, wide ? 20 : 12, [&] (const std::uint8_t* entry)
                          {
                              const auto width = wide ? 8 : 4;
                              const auto duration = bigEndian (entry, width);
                              // A media time of -1 marks an empty edit, which plays nothing of the
                              // track. In 32 bits it arrives as 4,294,967,295, so it goes through
                              // a signed 32-bit type to become negative again.
                              auto mediaTime = (std::int64_t) bigEndian (entry + width, width);
                              if (! wide)
                                  mediaTime = (std::int32_t) (std::uint32_t) mediaTime;
                              if (mediaTime >= 0)
                                  track.editedSeconds += (double) duration / (double) movieScale; });
        }

        void readFragment (const Box& fragment)
        {
            auto position = fragment.body;
            for (int visited = 0; visited < maxBoxesPerLevel && position < fragment.end; ++visited)
            {
                const auto box = clampedBoxAt (io, position, fragment.end);
                if (! box.has_value())
                    break;
                position = box->end;
                if (box->type == fourCc ("traf"))
                    readTrackFragment (*box);
            }
        }

        // Adds the runs of one traf to its track's totals. The id and default duration come from
        // the tfhd, so they apply to the runs after it; a run met before any tfhd is filed under
        // id 0.
        void readTrackFragment (const Box& trackFragment)
        {
            std::optional<std::uint32_t> id;
            std::optional<std::uint32_t> defaultDuration;
            auto position = trackFragment.body;
            for (int visited = 0; visited < maxBoxesPerLevel && position < trackFragment.end; ++visited)
            {
                const auto box = clampedBoxAt (io, position, trackFragment.end);
                if (! box.has_value())
                    break;
                position = box->end;
                // The low 24 bits are the flags; the top byte is the version.
                const auto flags = read32 (io, box->body, box->end).value_or (0) & 0xffffff;
                if (box->type == fourCc ("tfhd"))
                {
                    id = read32 (io, box->body + 4, box->end);
                    // Two optional fields can precede the default duration: 8 bytes under flag
                    // 0x01 and 4 under flag 0x02. Flags of 0x0B therefore put it at 8 + 8 + 4 = 20
                    // bytes into the body, and flags of 0x08 at 8.
                    auto field = box->body + 8 + ((flags & 0x01) != 0 ? 8 : 0) + ((flags & 0x02) != 0 ? 4 : 0);
                    if ((flags & 0x08) != 0)
                        defaultDuration = read32 (io, field, box->end);
                }
                else if (box->type == trunType)
                {
                    walked.insert (box->start);
                    const auto count = read32 (io, box->body + 4, box->end).value_or (0);
                    auto duration = defaultDuration;
                    // Runs with durations of their own have them after two optional 4-byte fields.
                    // The first sample's duration stands for the whole run here and takes
                    // precedence over the defaults.
                    if ((flags & 0x100) != 0)
                        duration = read32 (io, box->body + 8 + ((flags & 0x01) != 0 ? 4 : 0) + ((flags & 0x04) != 0 ? 4 : 0), box->end);
                    auto& claims = fragments[id.value_or (0)];
                    claims.samples += count;
                    // The order is the run's own duration, the tfhd default, the trex default,
                    // then 0. A run of 512 samples at 1,024 units adds 524,288; one without any
                    // duration still counts towards the index.
                    if (! duration.has_value() && id.has_value())
                        if (const auto found = defaultDurations.find (*id); found != defaultDurations.end())
                            duration = found->second;
                    claims.duration += (double) count * duration.value_or (0);
                }
            }
        }

        /** Walks a box as FFmpeg does, reading a box of a known type inside any box it
            descends into: an edit list of several edits is cut to one, a compressed movie
            header refused, and sample tables outside the walk above counted. */
        void walk (const Box& parent, int depth)
        {
            if (depth > maxDepth)
                return;
            auto position = parent.body;
            // A meta box is walked from its handler, wherever FFmpeg finds it.
            if (parent.type == fourCc ("meta"))
            {
                // A meta box may or may not begin with 4 bytes of version and flags. Looking for
                // the handler's type in steps of 4 settles it: with those bytes the match comes at
                // body + 4, without them at body. If none starts within the first 64 bytes, the
                // box is not walked.
                position = -1;
                for (auto at = parent.body; at + 8 <= std::min (parent.end, parent.body + 64); at += 4)
                    if (read32 (io, at + 4, parent.end) == fourCc ("hdlr"))
                    {
                        position = at;
                        break;
                    }
                if (position < 0)
                    return;
            }

            while (position < parent.end && screening.verdict == Verdict::open)
            {
                // Bounds the work for the whole file, however the boxes are spread over levels and
                // parents.
                if (++boxesWalked > maxBoxesWalked)
                {
                    refuse (Verdict::unreadable);
                    return;
                }
                const auto box = clampedBoxAt (io, position, parent.end);
                if (! box.has_value())
                    return;
                position = box->end;
                // Handled apart from the containers, because its entries begin with fields, not
                // with boxes.
                if (box->type == fourCc ("stsd"))
                    scanEntries (*box);
                else if (isContainer (box->type))
                    walk (*box, depth + 1);
                else
                    found (box->start, box->type, parent.end);
            }
        }

        // The types whose bodies walk reads as a plain row of boxes. A type belongs here only if
        // its contents start with a box header, apart from meta, for which walk finds the start
        // itself.
        static bool isContainer (std::uint32_t type) noexcept
        {
            static constexpr std::array<std::uint32_t, 16> containers {
                fourCc ("moov"),
                fourCc ("trak"),
                fourCc ("mdia"),
                fourCc ("minf"),
                fourCc ("stbl"),
                fourCc ("edts"),
                fourCc ("dinf"),
                fourCc ("mvex"),
                fourCc ("moof"),
                fourCc ("traf"),
                fourCc ("udta"),
                fourCc ("tref"),
                fourCc ("sinf"),
                fourCc ("schi"),
                fourCc ("tapt"),
                fourCc ("meta"),
            };
            return std::find (containers.begin(), containers.end(), type) != containers.end();
        }

        /** The sample descriptions, whose entries FFmpeg reads on into boxes of its own after
            fields whose size depends on the codec: each entry looked through byte by byte,
            within its own bounds as FFmpeg holds the boxes in it. */
        void scanEntries (const Box& descriptions)
        {
            auto position = descriptions.body + 8;
            for (int visited = 0; visited < maxBoxesPerLevel && position < descriptions.end; ++visited)
            {
                const auto entry = clampedBoxAt (io, position, descriptions.end);
                if (! entry.has_value())
                    return;
                position = entry->end;
                scan (*entry);
            }
        }

        // Looks for the wanted types at every byte offset of one entry. A match is merely a
        // candidate: found reads the size before it and drops what does not hold together as a
        // box.
        void scan (const Box& box)
        {
            std::vector<std::uint8_t> block ((size_t) scanBlockSize + 3);
            for (auto start = box.body; start < box.end && screening.verdict == Verdict::open; start += scanBlockSize)
            {
                // Three bytes from before the block, so a type across the boundary is seen.
                const auto from = std::max (box.body, start - 3);
                // With an overlap of 3 bytes no offset is missed or tested twice: one block's last
                // candidate starts 4 bytes before the boundary, and the next block's first starts
                // 3 before it.
                const auto count = (int) (std::min<std::int64_t> (start + scanBlockSize, box.end) - from);
                if (! readAt (io, from, block.data(), count))
                    return;
                for (int i = 0; i + 4 <= count && screening.verdict == Verdict::open; ++i)
                {
                    const auto at = from + i;
                    const auto type = (std::uint32_t) bigEndian (block.data() + i, 4);
                    // A type is preceded by its 4-byte size, so a match in the first 4 bytes of
                    // the entry has no room for one and is passed over.
                    if ((type == elstType || type == cmovType || type == stszType || type == stz2Type || type == trunType || type == sttsType)
                        && at - 4 >= box.body)
                        found (at - 4, type, box.end);
                }
            }
        }

        // Decides what a box outside the gathered tables means: a compressed movie header refuses
        // the file, an edit list is cut, a stray stts is noted, and other tables add to a common
        // count. `start` is the box's first byte, not its type's.
        void found (std::int64_t start, std::uint32_t type, std::int64_t limit)
        {
            if (type != elstType && type != cmovType && type != stszType && type != stz2Type && type != trunType && type != sttsType)
                return;
            const auto size = read32 (io, start, limit);
            // Sizes that leave no room for header, version and flags (8 + 4 bytes) are dropped, as
            // is 0. A size of 1 is let through because it announces a 64-bit size, which the parse
            // below reads.
            if (! size.has_value() || *size == 0 || (*size != 1 && *size < 12))
                return;
            const auto box = clampedBoxAt (io, start, limit);
            if (! box.has_value() || box->type != type)
                return;
            if (type == cmovType)
            {
                // Inflated, it could hold any table of any size; no sound file needs one.
                refuse (Verdict::unreadable);
                return;
            }
            if (type == elstType)
            {
                cutEdits (*box);
                return;
            }
            // Already counted with its track or fragment; adding it again would charge the same
            // samples twice.
            if (walked.count (box->start) != 0)
                return;
            if (type == sttsType)
            {
                // Read as some track's times, it could take that track off the chunk index.
                strayTimes = true;
                return;
            }
            // A trun has its count right after version and flags; the size tables have another
            // 4-byte field in between.
            const auto count = read32 (io, box->body + (type == trunType ? 4 : 8), box->end).value_or (0);
            elsewhere += count;
        }

        /** An edit list of more than one edit becomes its first plain edit: a list that plays
            the track again and again would have FFmpeg index every sample once an edit. */
        void cutEdits (const Box& list)
        {
            std::array<std::uint8_t, 4> header {};
            if (! readAt (io, list.body, header.data(), 4) || header[0] > 1)
                return;
            const auto entrySize = header[0] == 1 ? 20 : 12;
            // Taken from the space in the box, not from its count field, so extra entries behind a
            // count of 1 are covered over too.
            const auto held = (list.end - list.body - 8) / entrySize;
            if (held <= 1)
                return;

            // Starts as the first edit, which is what remains if none of those looked at has a
            // media time of 0 or more.
            std::vector<std::uint8_t> chosen ((size_t) entrySize);
            if (! readAt (io, list.body + 8, chosen.data(), entrySize))
                return;
            std::vector<std::uint8_t> entry ((size_t) entrySize);
            for (std::int64_t i = 0; i < std::min<std::int64_t> (held, maxEditsLookedAt); ++i)
            {
                if (! readAt (io, list.body + 8 + i * entrySize, entry.data(), entrySize))
                    break;
                const auto width = entrySize == 20 ? 8 : 4;
                auto mediaTime = (std::int64_t) bigEndian (entry.data() + width, width);
                if (width == 4)
                    mediaTime = (std::int32_t) (std::uint32_t) mediaTime;
                if (mediaTime >= 0)
                {
                    chosen = entry;
                    break;
                }
            }

            // elst with one entry, then a free box over the rest (at least one more entry, so
            // at least its header's eight bytes).
            const auto listSize = (std::uint32_t) (16 + entrySize);
            Patch patch;
            patch.offset = list.start;
            auto& bytes = patch.bytes;
            const auto put32 = [&bytes] (std::uint64_t value)
            {
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.push_back ((std::uint8_t) (value >> shift));
            };
            put32 (listSize);
            put32 (elstType);
            // The version is carried over because it fixes the width of the entry's fields.
            bytes.insert (bytes.end(), header.begin(), header.end());
            put32 (1);
            bytes.insert (bytes.end(), chosen.begin(), chosen.end());
            // The two boxes together are as long as the old one, so nothing after them moves and
            // chunk offsets still hold. Three 12-byte edits make a box of 52 bytes: the new elst
            // takes 28 and the free box 24. Only the free box's header is patched in; old entry
            // bytes behind it stay, inside a box that is skipped.
            put32 ((std::uint64_t) (list.end - list.start - listSize));
            put32 (fourCc ("free"));
            screening.patches.push_back (std::move (patch));
        }

        // Compares the claims with the two limits, tracks first, then fragments by themselves. It
        // works in doubles, since products of claimed counts, rates and channels could overflow
        // 64-bit integers.
        void judge()
        {
            const auto budget = (double) decodeBudget::maxDecodedSamples;
            if ((double) elsewhere > (double) maxIndexEntries)
            {
                refuse (Verdict::overBudget);
                return;
            }
            for (const auto& track : tracks)
            {
                const auto claims = fragments.count (track.id) != 0 ? fragments[track.id] : Fragments {};
                // The three tables each state the number of samples and may disagree, so the
                // largest counts.
                const auto samples = std::max ({ (double) track.sizedSamples, (double) track.timedSamples, track.chunkedSamples });
                // Sound of a frame a sample is indexed a chunk at a time, in pieces of up to
                // 1,024 frames; anything else a sample at a time.
                const auto byChunk = track.sound && track.oneFrameASample && ! strayTimes;
                // For 441,000 one-frame samples in 100 chunks this gives 100 + 430.7, about 531
                // entries, where counting by sample would give 441,000. Fragment samples are added
                // one for one in both cases.
                const auto indexed = (byChunk ? (double) track.chunks + samples / 1024.0 : samples) + (double) claims.samples;
                auto over = indexed > (double) maxIndexEntries;

                if (track.sound && track.mediaScale > 0)
                {
                    const auto rate = track.rate > 0.0 ? track.rate : (double) track.mediaScale;
                    // Converts media time to frames: at a rate of 48,000 and a media scale of 600,
                    // one unit is 80 frames.
                    const auto framesPerUnit = rate / (double) track.mediaScale;
                    // The frames a sample decodes to, by the table's own durations: at least one
                    // where each sample is a frame.
                    auto framesPerSample = track.timedSamples > 0 ? track.timedDuration / (double) track.timedSamples * framesPerUnit : 0.0;
                    // A media scale above the rate would give less than a frame: 22,050 over
                    // 44,100 is 0.5, which is raised to 1.
                    if (track.oneFrameASample)
                        framesPerSample = std::max (framesPerSample, 1.0);
                    const auto channels = (double) track.channels;
                    // Table, fragments and edit list are each held to the budget separately,
                    // counting all channels. A track of 1,000 samples of 1,024 frames in stereo
                    // weighs 2,048,000.
                    over = over || samples * framesPerSample * channels > budget
                           || claims.duration * framesPerUnit * channels > budget
                           || track.editedSeconds * rate * channels > budget;
                }
                if (over)
                {
                    refuse (Verdict::overBudget);
                    return;
                }
            }
            // Fragments of a track the movie does not describe are indexed all the same.
            for (const auto& [id, claims] : fragments)
                if ((double) claims.samples > (double) maxIndexEntries)
                {
                    // The index limit is the one applied here, as there is no rate or channel
                    // count to turn these durations into decoded samples.
                    refuse (Verdict::overBudget);
                    return;
                }
        }

        AVIOContext& io;
        Screening screening;
        // Stays 0 without a readable movie header, which makes readEdits leave edit lists out of
        // the sum.
        std::int64_t movieScale = 0;
        std::vector<Track> tracks;
        std::map<std::uint32_t, std::uint32_t> defaultDurations;
        std::map<std::uint32_t, Fragments> fragments;
        std::set<std::int64_t> walked; // table boxes read above, not counted again by the scan
        // Entries of tables that belong to no gathered track, summed because it is not known which
        // track would take them.
        std::int64_t elsewhere = 0;
        bool strayTimes = false; // an stts outside the tracks' own tables
        int boxesWalked = 0;
    };
} // namespace

// Leaves the stream at its beginning, not where it stood before the call, whatever the verdict.
Screening screen (AVIOContext& io)
{
    auto screening = Walker (io).run();
    avio_seek (&io, 0, SEEK_SET);
    return screening;
}

// Lays the patches over `count` bytes that were read from `position`, however the reads are cut. A
// patch covering 100 to 136 and a read of 64 bytes at 120 overlap from 120 to 136, so 16 bytes go
// from index 20 of the patch to the front of the buffer. Without overlap `from` is not below `to`
// and nothing is copied.
void applyPatches (const std::vector<Patch>& patches, std::int64_t position, std::uint8_t* bytes, int count) noexcept
{
    for (const auto& patch : patches)
    {
        const auto patchEnd = patch.offset + (std::int64_t) patch.bytes.size();
        const auto from = std::max (position, patch.offset);
        const auto to = std::min (position + count, patchEnd);
        if (from < to)
            std::memcpy (bytes + (from - position), patch.bytes.data() + (from - patch.offset), (size_t) (to - from));
    }
}
} // namespace tulo::mp4IndexBound
