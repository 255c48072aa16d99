#pragma once

#include "sampleproc/RenderVariantKey.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulo::project
{
struct History; // project/format/History.h

/** One edit token of a pad's render-variant key. */
using EditLayer = RenderVariantKey::Token;

/** Names a pad's audio in the shared sample store: its content hash (32 lower-case hex
    digits) and the size of the stored WAV entry. */
struct Receipt
{
    juce::String hash;
    juce::int64 bytes = 0;

    bool operator== (const Receipt&) const = default;
};

/** A pad's base audio: its sound before the trailing edits, stored at the pad's rate. */
struct BaseAudioRecord
{
    const juce::AudioBuffer<float>* liveAudio = nullptr; // borrowed from the engine's cache, never freed here
    std::unique_ptr<juce::AudioBuffer<float>> audio;
    double sourceRate = 0.0;
    juce::uint32 channels = 0;
    juce::int64 lengthSamples = 0;
    juce::uint32 crc32 = 0;
    juce::int32 gainShift = 0;
    std::vector<EditLayer> layers;
    bool audioInvalid = false;
    juce::String audioProblem;
    juce::String cacheKey;
    juce::uint64 cacheToken = 0;
    std::optional<Receipt> receipt;
    bool carriedOver = false;
    bool receiptUnresolved = false;
};

/** One pad's audio in a bundle: where it lies, how to check it, and how its sound is rebuilt. */
struct PadAudioRecord
{
    struct Edits
    {
        juce::String base; // the render key's base text; never stored in project.json
        std::vector<EditLayer> layers;
    };

    juce::int32 bank = 0;
    juce::int32 pad = 0;
    const juce::AudioBuffer<float>* liveAudio = nullptr; // borrowed from the engine's cache, never freed here
    std::unique_ptr<juce::AudioBuffer<float>> audio;
    double engineRate = 0.0; // 0 or less: the bundle's rate applies
    double sourceRate = 0.0;
    juce::uint32 channels = 0;
    juce::int64 lengthSamples = 0;
    juce::uint32 crc32 = 0;
    juce::int32 gainShift = 0;
    Edits edits;
    juce::String source;
    bool liveSampled = false;
    std::optional<BaseAudioRecord> base;
    bool audioInvalid = false;
    juce::String audioProblem;
    juce::String cacheKey;
    juce::uint64 cacheToken = 0;
    std::optional<Receipt> receipt;
    bool carriedOver = false;
    bool receiptUnresolved = false;

    /** "bank-" + letter + "/pad-" + number + ".wav"; out-of-range positions clamp. */
    juce::String audioEntryPath() const;
    juce::String baseEntryPath() const;
    /** "tulo:" + bank letter + ":" + pad number: how the pad's audio is known in a saved project. */
    juce::String sourceLabel() const;

    /** Bank letter and pad number ("A2"): how a message names the pad to the user. */
    juce::String padName() const;
    /** The label joined with the pad's edit layers. */
    juce::String renderKey() const;
    /** The label joined with the base's layers; empty without a base. */
    juce::String baseRenderKey() const;
};

/** The in-memory form of one project file. A bundle belongs to one thread at a time and moves
    between threads whole; only `history` is shared, and it is immutable once shared. The
    `liveAudio` pointers are valid only on the message thread during the snapshot that set
    them: `copyBorrowedAudio` must run before the bundle leaves that thread. */
class ProjectBundle
{
public:
    ProjectBundle() = default;
    ProjectBundle (ProjectBundle&&) noexcept = default;
    ProjectBundle& operator= (ProjectBundle&&) noexcept = default;
    ProjectBundle (const ProjectBundle&) = delete;
    ProjectBundle& operator= (const ProjectBundle&) = delete;

    /** Replaces every borrowed buffer, pads and bases, with an owned copy of its samples. */
    void copyBorrowedAudio();

    juce::String format { "tulo-project" };
    juce::int32 formatVersion = 4;
    juce::int32 minReaderVersion = 4;
    juce::String appName;
    juce::String appVersion;
    juce::String appBuild;
    juce::String name;
    juce::String createdAt;
    juce::String modifiedAt;
    bool embedSettings = false;
    double engineRate = 0.0;
    juce::ValueTree state;
    std::vector<PadAudioRecord> pads;
    bool sampleStoreAvailable = true;
    std::shared_ptr<const History> history;
    bool historyUnreadable = false;
    std::set<juce::String> historyBlobsFromStore;
    juce::MemoryBlock legacyConfigJson;
    juce::MemoryBlock diskImageSp12;
    juce::MemoryBlock diskImageHfe;
    // Whether `diskImageSp12` came from a ".sp12" file rather than from an HFE image's payload.
    bool diskFromSp12File = false;
    juce::String manifestText; // project.json exactly as read; writers build it afresh
    // Recovery copies only: the full path of the project they are a copy of. Only the
    // recovery scan reads it; applying a bundle ignores it.
    juce::String recoveryOf;
};

/** "A".."D" for banks 0..3; below 0 gives "A", above 3 "D". */
juce::String bankLetter (int bank);

/** The `pad` node of slot `pad` (0..7) in bank `bank` of a `pads` node, counting each type
    in order; invalid when there is none. */
juce::ValueTree padTreeAt (const juce::ValueTree& pads, int bank, int pad);

/** A saved pad's `sampleSource`: the source of its entry, or no property when that is empty
    (the pads that loaders fill carry none). */
void setSampleSource (juce::ValueTree& pad, const juce::String& source);

/** The manifest members, and nothing else, from one bundle to another. */
ProjectBundle& copyBundleHeader (ProjectBundle& to, const ProjectBundle& from);

/** A record with the stored facts of `from` and none of its buffers, cache identity or flags. */
PadAudioRecord copyPadRecordMetadata (const PadAudioRecord& from);
BaseAudioRecord copyBaseRecord (const BaseAudioRecord& from);
} // namespace tulo::project
