#pragma once

#include "state/SegmentModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
class DrumGridGeometry;
class DrumGridSelection;
class SequenceEditCommand;
struct DrumGridEditorServices;

/** The grid's hit edits, each one command performed through the edit history under its label
    (applied at once, and not undoable, without a history): adding, deleting and clearing hits,
    and the edits of the selection. The pointer gestures edit live and commit here too.
    Message thread only. */
class DrumGridHitEdits
{
public:
    DrumGridHitEdits (juce::Component& view, const DrumGridEditorServices& services, const DrumGridGeometry& geometry,
                      DrumGridSelection& selection);

    /** Performs a hit edit as one undo step named `label`; its perform and undo refresh the
        playback and the view, also when the step is taken from elsewhere. */
    void performEdit (std::unique_ptr<SequenceEditCommand> command, const juce::String& label);
    /** Performs any other command under the label, with the pad tag; its own callback refreshes. */
    void performCommand (std::unique_ptr<juce::UndoableAction> command, int padTag, const juce::String& label);

    SequencerEvent makeNewHit (int row, int tick);
    int addHitAt (int row, int tick);
    void deleteHit (int eventId);
    void clearPadRow (int row);

    void deleteSelectedNotes();
    void nudgeSelection (int ticks);
    void transposeSelection (int rows);
    void nudgePrimaryHit (int ticks);
    void transposePrimaryHit (int rows);

private:
    juce::Component& view;
    const DrumGridEditorServices& services;
    const DrumGridGeometry& geometry;
    DrumGridSelection& selection;
};
} // namespace tulo
