/*
 * Keeps a project's checkpoints as values: changes are made on a copy that shares checkpoints and
 * audio data with its source through shared pointers. A checkpoint carries its own JSON texts,
 * built by updateTexts, and the index writer, the size measure and the duplicate test work on
 * those texts. Reading goes the other way: the index is parsed, bad records are left out, the
 * texts are rebuilt, and blobs start with a size but no audio. Blobs hold no count of their users,
 * so a step that removes checkpoints has to be followed by pruneBlobs.
 */
#include "project/format/History.h"

#include "project/format/ContainerLimits.h"
#include "project/format/FormatHelpers.h"
#include "project/format/JsonTextGuard.h"
#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectManifest.h"
#include "project/format/StateTreeJson.h"

#include <atomic>

namespace tulo::project
{
namespace
{
    namespace keys
    {
        const juce::Identifier schemaVersion ("schemaVersion"), blobs ("blobs"), checkpoints ("checkpoints"), hash ("hash"),
            bytes ("bytes"), id ("id"), label ("label"), createdAt ("createdAt"), engineRate ("engineRate"),
            embedSettings ("embedSettings"), formatVersion ("formatVersion"), state ("state"), pads ("pads"), bank ("bank"),
            pad ("pad"), sourceRate ("sourceRate"), channels ("channels"), lengthSamples ("lengthSamples"), crc32 ("crc32"),
            gainShift ("gainShift"), edits ("edits"), source ("source"), liveSampled ("liveSampled"), layers ("layers"),
            blob ("blob"), receipt ("receipt"), base ("base");
    } // namespace keys

    constexpr int kSchemaVersion = 1;
    constexpr int kMaxTextLength = 40;
    // Ids up to this bound fit juce::int32, and so does the highest one plus one, which becomes
    // nextId.
    constexpr juce::int64 kMaxCheckpointId = 1000000000;

    std::atomic<juce::int64> historyRevisionCounter { 0 };

    juce::DynamicObject* newObject (juce::var& holder)
    {
        auto* object = new juce::DynamicObject();
        holder = juce::var (object);
        return object;
    }

    juce::uint32 readCrc32Value (const juce::var& value)
    {
        return value.isString() ? hexValue32 (value.toString()) : 0;
    }

    juce::String blobHashOf (const juce::var& value)
    {
        return value.isString() && isContentHashText (value.toString()) ? value.toString() : juce::String();
    }

    int readGainShift (const juce::var& value) { return juce::jlimit (0, ContainerLimits::maxGainShift, readJsonInt (value, 0)); }

    juce::var writeBase (const CheckpointPad& pad)
    {
        const auto& base = *pad.record.base;
        juce::var result;
        auto* object = newObject (result);
        object->setProperty (keys::sourceRate, base.sourceRate);
        object->setProperty (keys::lengthSamples, base.lengthSamples);
        object->setProperty (keys::crc32, hex8 (base.crc32));
        object->setProperty (keys::gainShift, base.gainShift);
        object->setProperty (keys::layers, writeEditLayers (base.layers));
        object->setProperty (keys::blob, pad.baseBlob);
        if (base.receipt.has_value())
            object->setProperty (keys::receipt, writeCheckpointReceipt (*base.receipt));
        return result;
    }

    bool isIntegerValue (const juce::var& value) { return value.isInt() || value.isInt64(); }

    juce::String firstCharacters (const juce::var& value) { return value.toString().substring (0, kMaxTextLength); }
} // namespace

CheckpointPad::CheckpointPad (const CheckpointPad& other)
{
    *this = other;
}

CheckpointPad& CheckpointPad::operator= (const CheckpointPad& other)
{
    if (this == &other)
        return *this;
    // The record is copied through a helper, and its status fields are then set from the source,
    // so the copy reports the same audio problems.
    record = copyPadRecordMetadata (other.record);
    record.audioInvalid = other.record.audioInvalid;
    record.audioProblem = other.record.audioProblem;
    record.receiptUnresolved = other.record.receiptUnresolved;
    if (other.record.base.has_value())
    {
        record.base = copyBaseRecord (*other.record.base);
        record.base->audioInvalid = other.record.base->audioInvalid;
        record.base->audioProblem = other.record.base->audioProblem;
        record.base->receiptUnresolved = other.record.base->receiptUnresolved;
    }
    blob = other.blob;
    baseBlob = other.baseBlob;
    return *this;
}

// A checkpoint names its audio blobs exactly as the manifest names pad receipts.
juce::var writeCheckpointReceipt (const Receipt& receipt)
{
    return writeReceipt (receipt);
}

std::optional<Receipt> readCheckpointReceipt (const juce::var& value)
{
    return readReceipt (value);
}

// The receipt and base keys are written only when present, and readCheckpointPad takes their
// absence to mean none. The blob hash is written even when empty and reads back as empty.
juce::var writeCheckpointPad (const CheckpointPad& pad)
{
    const auto& record = pad.record;
    juce::var result;
    auto* object = newObject (result);
    object->setProperty (keys::bank, record.bank);
    object->setProperty (keys::pad, record.pad);
    object->setProperty (keys::engineRate, record.engineRate);
    object->setProperty (keys::sourceRate, record.sourceRate);
    object->setProperty (keys::channels, static_cast<juce::int64> (record.channels));
    object->setProperty (keys::lengthSamples, record.lengthSamples);
    object->setProperty (keys::crc32, hex8 (record.crc32));
    object->setProperty (keys::gainShift, record.gainShift);

    juce::var edits;
    auto* editsObject = newObject (edits);
    editsObject->setProperty (keys::source, record.source);
    editsObject->setProperty (keys::liveSampled, record.liveSampled);
    editsObject->setProperty (keys::layers, writeEditLayers (record.edits.layers));
    object->setProperty (keys::edits, edits);

    object->setProperty (keys::blob, pad.blob);
    if (record.receipt.has_value())
        object->setProperty (keys::receipt, writeCheckpointReceipt (*record.receipt));
    if (record.base.has_value())
        object->setProperty (keys::base, writeBase (pad));
    return result;
}

juce::var writeCheckpointPads (const Checkpoint& checkpoint)
{
    juce::Array<juce::var> pads;
    for (const auto& pad : checkpoint.pads)
        pads.add (writeCheckpointPad (pad));
    return pads;
}

// Only a value that is no object or a slot out of range rejects the pad; other missing or
// malformed fields fall back to defaults. A pad without usable audio is thus still returned, and
// missingAudio can report it.
std::optional<CheckpointPad> readCheckpointPad (const juce::var& value)
{
    const auto* object = value.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    CheckpointPad pad;
    auto& record = pad.record;
    // The default of -1 makes a missing bank or pad fail the range test below instead of landing
    // in slot 0.
    record.bank = readJsonInt (object->getProperty (keys::bank), -1);
    record.pad = readJsonInt (object->getProperty (keys::pad), -1);
    if (record.bank < 0 || record.bank > 3 || record.pad < 0 || record.pad > 7)
        return std::nullopt;

    record.engineRate = readJsonDouble (object->getProperty (keys::engineRate), 0.0);
    record.sourceRate = readJsonDouble (object->getProperty (keys::sourceRate), 0.0);
    // Negative counts become 0 before the cast; -1 would otherwise turn into 4294967295 channels.
    record.channels = static_cast<juce::uint32> (juce::jmax (0, readJsonInt (object->getProperty (keys::channels), 0)));
    record.lengthSamples = readJsonInt64 (object->getProperty (keys::lengthSamples));
    record.crc32 = readCrc32Value (object->getProperty (keys::crc32));
    record.gainShift = readGainShift (object->getProperty (keys::gainShift));
    if (const auto* edits = object->getProperty (keys::edits).getDynamicObject())
    {
        record.source = edits->getProperty (keys::source).toString();
        record.liveSampled = readJsonBool (edits->getProperty (keys::liveSampled));
        record.edits.layers = readEditLayers (edits->getProperty (keys::layers));
    }
    pad.blob = blobHashOf (object->getProperty (keys::blob));
    if (object->hasProperty (keys::receipt))
        record.receipt = readCheckpointReceipt (object->getProperty (keys::receipt));

    if (const auto* baseObject = object->getProperty (keys::base).getDynamicObject())
    {
        BaseAudioRecord base;
        base.sourceRate = readJsonDouble (baseObject->getProperty (keys::sourceRate), 0.0);
        base.lengthSamples = readJsonInt64 (baseObject->getProperty (keys::lengthSamples));
        base.crc32 = readCrc32Value (baseObject->getProperty (keys::crc32));
        base.gainShift = readGainShift (baseObject->getProperty (keys::gainShift));
        base.layers = readEditLayers (baseObject->getProperty (keys::layers));
        if (baseObject->hasProperty (keys::receipt))
            base.receipt = readCheckpointReceipt (baseObject->getProperty (keys::receipt));
        pad.baseBlob = blobHashOf (baseObject->getProperty (keys::blob));
        record.base = std::move (base);
    }
    return pad;
}

juce::String padSlotText (int bank, int pad)
{
    return bankLetter (bank) + juce::String (juce::jlimit (0, 7, pad) + 1);
}

// Has to run again after a change to the fields, because the writer and the duplicate test use the
// stored texts and not the fields. The id, label and date go into recordText alone, so renaming a
// checkpoint leaves contentText equal.
void Checkpoint::updateTexts()
{
    juce::var content;
    auto* contentObject = newObject (content);
    contentObject->setProperty (keys::engineRate, engineRate);
    contentObject->setProperty (keys::embedSettings, embedSettings);
    contentObject->setProperty (keys::formatVersion, formatVersion);
    contentObject->setProperty (keys::state, state.isValid() ? encodeTreeToJson (state) : juce::var());
    contentObject->setProperty (keys::pads, writeCheckpointPads (*this));
    contentText = writeJsonText (content, false);

    juce::var record;
    auto* recordObject = newObject (record);
    recordObject->setProperty (keys::id, id);
    recordObject->setProperty (keys::label, label);
    recordObject->setProperty (keys::createdAt, createdAt);
    for (const auto& property : contentObject->getProperties())
        recordObject->setProperty (property.name, property.value);
    recordText = writeJsonText (record, false);
}

juce::String writeHistoryIndex (const History& history)
{
    juce::MemoryOutputStream out;
    // The outer object is put together by hand so that each checkpoint's recordText can go in
    // unchanged, without being parsed or encoded again. A checkpoint whose updateTexts has not run
    // would leave a gap between commas and spoil the index.
    out << "{\"schemaVersion\":" << kSchemaVersion << ",\"blobs\":[";
    bool first = true;
    for (const auto& [hash, blob] : history.blobs)
    {
        if (! first)
            out << ",";
        first = false;
        juce::var record;
        auto* object = newObject (record);
        object->setProperty (keys::hash, hash);
        object->setProperty (keys::bytes, blob.bytes);
        writeJsonValue (out, record, false, 0);
    }
    out << "],\"checkpoints\":[";
    first = true;
    for (const auto& checkpoint : history.checkpoints)
    {
        if (! first)
            out << ",";
        first = false;
        out << checkpoint->recordText;
    }
    out << "]}";
    return out.toUTF8();
}

std::shared_ptr<History> readHistoryIndex (const juce::String& text, juce::String& error)
{
    error.clear();
    juce::var root;
    if (const auto parsed = parseProjectFileJson (text, root); parsed.failed())
    {
        error = "index: " + parsed.getErrorMessage();
        return nullptr;
    }
    const auto* object = root.getDynamicObject();
    if (object == nullptr)
    {
        error = "index: not a JSON object";
        return nullptr;
    }
    if (readJsonInt (object->getProperty (keys::schemaVersion), 0) != kSchemaVersion)
    {
        error = "index: unknown schemaVersion";
        return nullptr;
    }
    const auto* blobRecords = object->getProperty (keys::blobs).getArray();
    const auto* checkpointRecords = object->getProperty (keys::checkpoints).getArray();
    if (blobRecords == nullptr || checkpointRecords == nullptr)
    {
        error = "index: blobs / checkpoints missing";
        return nullptr;
    }

    auto history = std::make_shared<History>();
    for (const auto& element : *blobRecords)
    {
        const auto* blob = element.getDynamicObject();
        if (blob == nullptr)
            continue;
        const auto hash = blobHashOf (blob->getProperty (keys::hash));
        const auto bytes = readJsonInt64 (blob->getProperty (keys::bytes));
        if (hash.isEmpty() || bytes < 1 || bytes > ContainerLimits::maxEntryBytes)
            continue;
        history->blobs.emplace (hash, HistoryBlob { hash, bytes, nullptr });
    }

    std::set<juce::int32> accepted;
    for (const auto& element : *checkpointRecords)
    {
        // Counts the accepted records, so skipped ones use up no place; as the list runs newest
        // first, the ones cut off are the oldest.
        if (static_cast<int> (history->checkpoints.size()) >= History::kMaxCheckpoints)
            break;
        const auto* record = element.getDynamicObject();
        if (record == nullptr)
            continue;
        const auto idValue = record->getProperty (keys::id);
        // The type is tested before the conversion, since "7" or 7.5 would convert to an id
        // without complaint.
        if (! isIntegerValue (idValue))
            continue;
        const auto id = static_cast<juce::int64> (idValue);
        // The range is tested on 64 bits before the id is narrowed, so 4294967297 is refused
        // instead of turning into 1. Of accepted records with the same id the first one wins.
        if (id < 1 || id > kMaxCheckpointId || accepted.count (static_cast<juce::int32> (id)) > 0)
            continue;

        auto checkpoint = std::make_shared<Checkpoint>();
        checkpoint->id = static_cast<juce::int32> (id);
        checkpoint->label = firstCharacters (record->getProperty (keys::label));
        checkpoint->createdAt = firstCharacters (record->getProperty (keys::createdAt));
        checkpoint->engineRate = juce::jmax (0.0, readJsonDouble (record->getProperty (keys::engineRate), 0.0));
        checkpoint->embedSettings = readJsonBool (record->getProperty (keys::embedSettings));
        checkpoint->formatVersion = juce::jmax (1, readJsonInt (record->getProperty (keys::formatVersion), 1));
        if (checkpoint->formatVersion < 2)
            checkpoint->formatVersion = 1;
        checkpoint->state = decodeTreeFromJson (record->getProperty (keys::state));
        // Leaving here, before the id is accepted, keeps the id free for a later record and out of
        // the nextId calculation.
        if (! checkpoint->state.isValid())
            continue;

        if (const auto* pads = record->getProperty (keys::pads).getArray())
        {
            std::set<int> seen;
            for (const auto& padValue : *pads)
            {
                // Bank 1, pad 2 gives 1 * 8 + 2 = 10; with pads 0 to 7 no two slots share a
                // number. A second record for a slot is dropped.
                auto pad = readCheckpointPad (padValue);
                if (! pad.has_value() || ! seen.insert (pad->record.bank * 8 + pad->record.pad).second)
                    continue;
                checkpoint->pads.push_back (std::move (*pad));
            }
        }

        // The texts are made from the accepted values, after clamping and skipping, so the next
        // write holds the cleaned-up record and not the one that was read.
        checkpoint->updateTexts();
        accepted.insert (checkpoint->id);
        history->checkpoints.push_back (std::move (checkpoint));
    }

    history->pruneBlobs();
    // The set is sorted, so its last element is the highest id: 3, 7 and 5 give 8. The index holds
    // no counter of its own.
    history->nextId = accepted.empty() ? 1 : *accepted.rbegin() + 1;
    history->revision = History::nextRevision();
    return history;
}

juce::int64 History::nextRevision()
{
    return ++historyRevisionCounter;
}

// A baseBlob counts only while the record has a base, so one left behind without a base does not
// keep its audio alive.
std::set<juce::String> History::referencedBlobHashes (const History& history)
{
    std::set<juce::String> hashes;
    for (const auto& checkpoint : history.checkpoints)
    {
        for (const auto& pad : checkpoint->pads)
        {
            if (pad.blob.isNotEmpty())
                hashes.insert (pad.blob);
            if (pad.record.base.has_value() && pad.baseBlob.isNotEmpty())
                hashes.insert (pad.baseBlob);
        }
    }
    return hashes;
}

// Erases from this value alone; another History that shares a blob's data keeps it through its own
// pointer. A blob named by several checkpoints stays until the last of them is gone.
void History::pruneBlobs()
{
    const auto referenced = referencedBlobHashes (*this);
    for (auto it = blobs.begin(); it != blobs.end();)
        it = referenced.count (it->first) > 0 ? std::next (it) : blobs.erase (it);
}

// Adds the full index text in UTF-8 bytes to the blobs in memory. With an index of 2000 bytes, a
// loaded blob of 500, an excluded one of 300 and an unloaded one of 400 the result is 2500.
// Without checkpoints it is 0, not the length of an empty index.
juce::int64 History::measureBytes (const std::set<juce::String>& excluded) const
{
    if (checkpoints.empty())
        return 0;
    auto total = static_cast<juce::int64> (writeHistoryIndex (*this).getNumBytesAsUTF8());
    for (const auto& [hash, blob] : blobs)
        if (blob.data != nullptr && excluded.count (hash) == 0)
            total += blob.bytes;
    return total;
}

// The caller's checkpoint is changed too: it receives the id and fresh texts when it is added. On
// an empty result it keeps its id, and the source history is untouched either way.
std::optional<History> History::withCheckpoint (const History& history,
                                                Checkpoint& built,
                                                const std::map<juce::String, HistoryBlob>& newBlobs,
                                                bool skipIfSameLabel)
{
    if (built.contentText.isEmpty())
        built.updateTexts();
    if (! history.checkpoints.empty())
    {
        const auto& newest = *history.checkpoints.front();
        // Only the newest checkpoint is compared, so going from A to B and back to A adds a third
        // one.
        if (newest.contentText == built.contentText || (skipIfSameLabel && newest.label == built.label))
            return std::nullopt;
    }

    History copy = history;
    const auto id = juce::jmax (copy.nextId, 1);
    built.id = id;
    copy.nextId = id + 1;
    // Needed even if the texts were already there, because recordText contains the id just given.
    built.updateTexts();

    for (const auto& [hash, blob] : newBlobs)
    {
        auto [it, inserted] = copy.blobs.emplace (hash, blob);
        // A blob known from the index but not yet loaded takes over the audio that came with the
        // new checkpoint; one that already has data keeps it.
        if (! inserted && it->second.data == nullptr && blob.data != nullptr)
        {
            it->second.bytes = blob.bytes;
            it->second.data = blob.data;
        }
    }

    copy.checkpoints.insert (copy.checkpoints.begin(), std::make_shared<const Checkpoint> (built));
    // A 17th checkpoint pushes out the one at the back, the oldest. Pruning follows the cut,
    // because only then is it settled which blobs are still named; it also removes new blobs that
    // no checkpoint uses.
    while (static_cast<int> (copy.checkpoints.size()) > kMaxCheckpoints)
        copy.checkpoints.pop_back();
    copy.pruneBlobs();
    copy.revision = nextRevision();
    return copy;
}

// Each pass measures again, because dropping a checkpoint shortens the index but frees only the
// blobs no newer checkpoint names. If even the newest one does not fit, the result has no
// checkpoints, and the empty test ends the loop for any budget.
History History::trimmedToBytes (const History& history, const std::set<juce::String>& excluded, juce::int64 budget)
{
    History copy = history;
    while (! copy.checkpoints.empty() && copy.measureBytes (excluded) > budget)
    {
        copy.checkpoints.pop_back();
        copy.pruneBlobs();
    }
    return copy;
}

// An unknown id removes nothing, but the copy still gets a new revision. nextId stays as it is, so
// adding to this copy does not hand the removed id out again.
History History::withoutCheckpoint (const History& history, juce::int32 id)
{
    History copy = history;
    copy.checkpoints.erase (std::remove_if (copy.checkpoints.begin(),
                                            copy.checkpoints.end(),
                                            [id] (const auto& checkpoint)
                                            { return checkpoint->id == id; }),
                            copy.checkpoints.end());
    copy.pruneBlobs();
    copy.revision = nextRevision();
    return copy;
}

std::shared_ptr<const juce::MemoryBlock> History::findBlobData (const juce::String& hash) const
{
    const auto it = blobs.find (hash);
    return it != blobs.end() ? it->second.data : nullptr;
}

// A receipt is enough by its presence; whether it can be resolved is not tested here. A base is
// judged by itself, so a pad with loaded audio still counts as missing when its base has neither.
bool History::missingAudio (const Checkpoint& checkpoint) const
{
    for (const auto& pad : checkpoint.pads)
    {
        const bool padLoaded = pad.blob.isNotEmpty() && hasBlobData (pad.blob);
        if (! padLoaded && ! pad.record.receipt.has_value())
            return true;
        if (pad.record.base.has_value())
        {
            const bool baseLoaded = pad.baseBlob.isNotEmpty() && hasBlobData (pad.baseBlob);
            if (! baseLoaded && ! pad.record.base->receipt.has_value())
                return true;
        }
    }
    return false;
}

// The pointer is valid only while some owner still holds that checkpoint, and null means the id is
// not in this history.
const Checkpoint* History::findCheckpoint (juce::int32 id) const
{
    for (const auto& checkpoint : checkpoints)
        if (checkpoint->id == id)
            return checkpoint.get();
    return nullptr;
}
} // namespace tulo::project
