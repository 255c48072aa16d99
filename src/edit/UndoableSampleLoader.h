#pragma once

#include "edit/PadEditCommand.h"
#include "engine/interfaces/ISampleLoader.h"
#include "state/MachineCounts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulo
{
class EditHistory;
class EffectsController;
class IEditorPlayback;
class IPadInstrumentApplier;
class IPadManager;

/** The inputs of the emulated machine's sample-memory budget; any may be empty. */
struct SampleMemoryHooks
{
    std::function<int()> memoryMode; // 0: no limit
    std::function<int (int pad)> allowanceForPad; // SP samples (26,040 Hz) still free for the pad
    std::function<int (int pad)> sampleFramesOfPad; // 0 when the pad has no cached sample
    std::function<double()> engineRate;
    std::function<void()> onMemoryFull;
};

/** The loader every caller uses: refuses a pad that is still loading and a full sample
    memory, cuts a loaded sample to the memory left, clears an instrument the sample
    replaces, and records a load over a sound as "Load Sample" and a deletion as "Delete
    Pad". Message thread. */
class UndoableSampleLoader : public ISampleLoader
{
public:
    /** The voice cutter may be null; none of these is owned. */
    UndoableSampleLoader (ISampleLoader& inner, IPadManager& padManager, IEditorPlayback* voiceCutter);
    ~UndoableSampleLoader() override;

    LoadResult loadSampleToPad (int pad, const juce::File& file) override;
    void assignSampleToPadAsync (int pad, const juce::URL& source, std::function<void (LoadResult)> onDone) override;
    /** Not undoable. A load still running on the pad is given up: the engine never answers a
        load a clear has overtaken, so the pad is free again and the load's checkpoint dropped. */
    void clearPadSample (int pad) override;
    /** The undoable "Delete Pad": sample, parameters, regions, cue points, instrument and chain. */
    void deletePadSample (int pad) override;

    bool isPadBusy (int pad) const;

    /** Null: nothing is recorded. */
    void setHistory (EditHistory* newHistory) { history = newHistory; }
    void setInstrumentController (IPadInstrumentApplier* controller) { instrumentController = controller; }
    void setEffectsController (EffectsController* controller) { effectsController = controller; }

    /** Called with the step's label when a load over a sound or a deletion starts; the token
        it returns comes back through `onLoadFailed` when that load fails. */
    std::function<std::optional<int> (const juce::String& label)> onLoadStarted;
    std::function<void (int token)> onLoadFailed;
    SampleMemoryHooks memoryHooks;

private:
    struct Liveness
    {
        UndoableSampleLoader* loader = nullptr;
    };

    struct Start
    {
        bool recordable = false;
        PadEditSnapshot before;
        std::optional<int> token;
        std::uint32_t serial = 0;
    };

    static bool inRange (int pad) noexcept { return pad >= 0 && pad < numPads; }
    bool isRecordable (int pad) const;
    std::optional<LoadResult> memoryRefusal (int pad) const;
    Start begin (int pad);
    void finish (int pad, const Start& start, const LoadResult& result, const juce::String& source);
    void abandonLoad (int pad);
    void clearInstrument (int pad);
    void fitSampleToMemory (int pad);

    ISampleLoader& inner;
    IPadManager& padManager;
    IEditorPlayback* voiceCutter;
    EditHistory* history = nullptr;
    IPadInstrumentApplier* instrumentController = nullptr;
    EffectsController* effectsController = nullptr;
    std::array<bool, numPads> busy {};
    // Which load owns each pad's busy flag, so an answer to one given up changes nothing.
    std::array<std::uint32_t, numPads> loadSerial {};
    std::array<std::optional<int>, numPads> pendingToken {};
    std::shared_ptr<Liveness> liveness;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableSampleLoader)
};
} // namespace tulo
