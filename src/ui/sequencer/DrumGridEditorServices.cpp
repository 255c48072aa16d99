#include "DrumGridEditorServices.h"

#include "engine/transport/InternalTransportSource.h"
#include "state/IPadManager.h"
#include "state/SequencerModel.h"

namespace tulo
{
namespace
{
    constexpr int defaultPpq = 960;
    constexpr int defaultGridPpq = 24;
} // namespace

SegmentModel* DrumGridEditorServices::activeSegment() const
{
    if (sequencerModel == nullptr)
        return nullptr;
    const auto index = activeSegmentIndex();
    if (index < 0 || index > 99 || ! sequencerModel->hasSegment (index))
        return nullptr;
    return &sequencerModel->getSegment (index);
}

int DrumGridEditorServices::activeSegmentIndex() const
{
    return sequencerModel != nullptr ? juce::jlimit (0, 99, readActiveSegment (*sequencerModel)) : 0;
}

std::vector<SequencerEvent> DrumGridEditorServices::segmentHits() const
{
    std::vector<SequencerEvent> hits;
    if (auto* segment = activeSegment())
        for (int i = 0; i < segment->getNumEvents(); ++i)
            hits.push_back (segment->getEvent (i));
    return hits;
}

std::optional<SequencerEvent> DrumGridEditorServices::findHit (int eventId) const
{
    if (auto* segment = activeSegment())
        return segment->getEventById (eventId);
    return std::nullopt;
}

PadParameters* DrumGridEditorServices::padParameters (int pad) const
{
    return padManager != nullptr && pad >= 0 && pad < 32 ? padManager->getPadParametersByIndex (pad) : nullptr;
}

int DrumGridEditorServices::ppq() const
{
    return sequencerModel != nullptr ? sequencerModel->getPpqResolution() : defaultPpq;
}

int DrumGridEditorServices::gridPpq() const
{
    return sequencerModel != nullptr ? sequencerModel->getGridPpq() : defaultGridPpq;
}

bool DrumGridEditorServices::recording() const
{
    return isRecording && isRecording();
}

bool DrumGridEditorServices::externalClock() const
{
    return isExternalClock && isExternalClock();
}

bool DrumGridEditorServices::spMode() const
{
    return sp1200Mode && sp1200Mode() != 0;
}

double DrumGridEditorServices::currentTempo() const
{
    if (externalClock() && transportTempo)
        return transportTempo();
    if (getProjectTempo)
        return getProjectTempo();
    if (internalTransport != nullptr)
        return internalTransport->bpm.load();
    return 90.0;
}

void DrumGridEditorServices::notifyHitsChanged() const
{
    if (recording())
        return;
    if (recompilePlayback)
        recompilePlayback();
}

void DrumGridEditorServices::say (const juce::String& text) const
{
    if (showStatus)
        showStatus (text);
}
} // namespace tulo
