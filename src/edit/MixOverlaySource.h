#pragma once

#include "engine/mix/MixOverlay.h"

#include <vector>

namespace tulo
{
class EffectChainHost;
class MixesModel;
class SongStepList;

/* What the engine's mix overlays are built from: the stored mixes a song's steps select. */
namespace mixOverlaySource
{
    /** One record per selected mix (ascending id, each once) that stores a chain or a strip
        that is not neutral; none without a rate and a block size. */
    std::vector<OverlayRecord> collectRecords (const SongStepList& steps, const MixesModel& mixes, double sampleRate, int maxBlock);

    /** Collects the records and hands them to the host, which rebuilds only when they
        changed. Returns whether it published a new map. */
    bool rebuild (EffectChainHost& host, const SongStepList& steps, const MixesModel& mixes, double sampleRate, int maxBlock);
} // namespace mixOverlaySource
} // namespace tulo
