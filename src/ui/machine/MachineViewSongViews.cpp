/*
 * Opens the song's timeline and tracker through the general openView and hands play requests on to
 * the song playback.
 */
#include "ui/machine/MachineView.h"

#include "ui/machine/SongViewPlayback.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"

// Each carries the other's step over, so the switch keeps the user's place in the song.
void MachineView::openSongTimeline()
{
    // Read while the tracker still shows, since opening the timeline may hide it; 0 means no step
    // to carry over.
    const auto fromTracker = songTracker != nullptr && songTracker->isVisible() ? songTrackerModel->getCursorStepId() : 0;
    openView (ViewId::songTimeline);
    if (fromTracker != 0 && songTimeline->isVisible())
        songTimelineModel->selectStep (fromTracker);
}

void MachineView::openSongTracker()
{
    const auto fromTimeline = songTimeline != nullptr && songTimeline->isVisible() ? songTimelineModel->getSelectedStepId() : 0;
    openView (ViewId::songTracker);
    // Asked again because openView may have opened nothing; the cursor keeps its column and
    // changes only its step.
    if (fromTimeline != 0 && songTracker->isVisible())
        songTrackerModel->setCursor (fromTimeline, songTrackerModel->getCursorColumn());
}

void MachineView::togglePlay() { songViewPlayback->togglePlay(); }
void MachineView::playFromStep (int step) { songViewPlayback->playFromStep (step); }
