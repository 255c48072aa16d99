/*
 * Empties the segments and songs of the project tree as one undoable command. The constructor
 * takes the copies that undo() writes back, so it must run before perform() changes the tree. Both
 * directions edit the tree without an undo manager, since the command itself is the undo record,
 * and both end in refresh(). Undo leaves the transport as it finds it.
 */
#include "edit/ClearSequencerCommand.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/StateTree.h"

namespace tulo
{
namespace
{
    constexpr int minimumSize = 512;

    // Refills the node in place, so other handles to it stay attached to the project. An invalid
    // saved tree leaves the node present but empty.
    void makeEqual (juce::ValueTree& node, const juce::ValueTree& saved)
    {
        node.removeAllProperties (nullptr);
        node.removeAllChildren (nullptr);
        if (! saved.isValid())
            return;
        node.copyPropertiesFrom (saved, nullptr);
        // A tree node can have only one parent; adding copies keeps the saved tree whole for a
        // further undo after a redo.
        for (const auto& child : saved)
            node.appendChild (child.createCopy(), nullptr);
    }
} // namespace

ClearSequencerCommand::ClearSequencerCommand (PluginProcessor& owner) : processor (owner)
{
    auto root = processor.getProjectState();
    const auto sequencer = root.getChildWithName (ids::sequencer);
    const auto segments = sequencer.getChildWithName (ids::segments);
    const auto songs = root.getChildWithName (ids::songs);

    savedSegments = segments.isValid() ? segments.createCopy() : juce::ValueTree();
    savedSongs = songs.isValid() ? songs.createCopy() : juce::ValueTree();
    // Void when the property or the whole sequencer node is absent, which undo() tells apart from
    // a stored value.
    savedActiveSegment = sequencer.getProperty (ids::activeSegment);

    juce::int64 size = 0;
    if (savedSongs.isValid())
        size += savedSongs.toXmlString().length();
    if (savedSegments.isValid())
        size += savedSegments.toXmlString().length();
    // Counted in characters of XML and held to the int range: 200 characters in all still count as
    // 512.
    sizeInUnits = (int) juce::jlimit ((juce::int64) minimumSize, (juce::int64) std::numeric_limits<int>::max(), size);
}

void ClearSequencerCommand::refresh()
{
    processor.getSequencerModel().reset();
    processor.getSongModel().reset();
    processor.applyActiveTimeSignature();
    processor.recompilePlayback();
}

bool ClearSequencerCommand::perform()
{
    auto root = processor.getProjectState();
    auto sequencer = state::getOrCreateChild (root, ids::sequencer);
    auto segments = state::getOrCreateChild (sequencer, ids::segments);
    auto songs = state::getOrCreateChild (root, ids::songs);

    auto& engine = processor.getAudioEngine();
    // Compared by address: another transport in charge is left running.
    if (&engine.getCurrentTransport() == &engine.getInternalTransport())
    {
        auto& transport = engine.getInternalTransport();
        transport.playing.store (false);
        transport.positionQuarterNotes.store (0.0);
    }

    segments.removeAllChildren (nullptr);
    sequencer.setProperty (ids::activeSegment, 1, nullptr);
    songs.removeAllChildren (nullptr);
    // The active song is a property of the songs node, so savedSongs already holds it and it needs
    // no field of its own.
    songs.setProperty (ids::activeSong, 1, nullptr);

    refresh();
    return true;
}

bool ClearSequencerCommand::undo()
{
    auto root = processor.getProjectState();
    auto sequencer = state::getOrCreateChild (root, ids::sequencer);
    auto segments = state::getOrCreateChild (sequencer, ids::segments);
    auto songs = state::getOrCreateChild (root, ids::songs);

    makeEqual (segments, savedSegments);
    if (savedActiveSegment.isVoid())
        sequencer.removeProperty (ids::activeSegment, nullptr);
    else
        sequencer.setProperty (ids::activeSegment, savedActiveSegment, nullptr);
    makeEqual (songs, savedSongs);

    refresh();
    return true;
}
} // namespace tulo
