#pragma once

#include <juce_core/juce_core.h>

class MenuNavigationManager;
class ScreenModeManager;

namespace tulo
{
class EditHistory;
class EffectsController;
class IPadManager;
class ISampleLoader;
class PadDerivedRenderer;
class PerformanceModeManager;
class SampleCache;
class SequencerModel;
class SongEditViewModel;
class SongModel;

/** The parts of the machine the face attaches to the master control, each of which may stay
    unset, and the questions every page asks of them. The panel keeps the listener
    registrations; this only holds the pointers. Message thread. */
class MasterControlLinks
{
public:
    MasterControlLinks (EditHistory& history, SequencerModel& sequencer) noexcept;

    EditHistory& history() const noexcept { return editHistory; }
    SequencerModel& sequencer() const noexcept { return sequencerModel; }

    MenuNavigationManager* menuNavigation() const noexcept { return menus; }
    ScreenModeManager* screenMode() const noexcept { return screen; }
    PerformanceModeManager* performanceModes() const noexcept { return modes; }
    IPadManager* padManager() const noexcept { return pads; }
    ISampleLoader* sampleLoader() const noexcept { return loader; }
    SampleCache* sampleCache() const noexcept { return cache; }
    PadDerivedRenderer* padDerivedRenderer() const noexcept { return renderer; }
    SongModel* songModel() const noexcept { return songs; }
    SongEditViewModel* songEditViewModel() const noexcept { return songEdit; }
    EffectsController* effectsController() const noexcept { return effects; }

    void setMenuNavigation (MenuNavigationManager* manager) noexcept { menus = manager; }
    void setScreenMode (ScreenModeManager* manager) noexcept { screen = manager; }
    void setPerformanceModes (PerformanceModeManager* manager) noexcept { modes = manager; }
    void setPadManager (IPadManager* manager) noexcept { pads = manager; }
    void setSampleLoader (ISampleLoader* sampleLoader) noexcept { loader = sampleLoader; }
    void setSampleCache (SampleCache* sampleCache) noexcept { cache = sampleCache; }
    void setPadDerivedRenderer (PadDerivedRenderer* padRenderer) noexcept { renderer = padRenderer; }
    void setSongModel (SongModel* model) noexcept { songs = model; }
    void setSongEditViewModel (SongEditViewModel* viewModel) noexcept { songEdit = viewModel; }
    void setEffectsController (EffectsController* controller) noexcept { effects = controller; }

    /** 0 without a performance-mode manager. */
    int performanceMode() const;
    bool isMenuOpen() const;
    /** The open menu's first item again, not moved by the keys. */
    void resetMenuHighlight() const;
    /** Back to no performance mode; nothing when none runs. */
    void leavePerformanceMode() const;
    /** Nothing when the mode already runs. */
    void switchToMode (int mode) const;
    bool isSongStepEditing() const;

    /** The selected pad as "A1" .. "D8"; "A1" without a pad manager. */
    juce::String padDisplayName() const;
    /** The selected pad, or in a multi bank the pad its sound is spread from; -1 without a
        pad manager. */
    int selectedPadForEdit() const;
    bool padHasSound (int pad) const;
    bool padHostsInstrument (int pad) const;
    /** Another load or resample of the pad is running. */
    bool isPadBusy (int pad) const;

private:
    EditHistory& editHistory;
    SequencerModel& sequencerModel;
    MenuNavigationManager* menus = nullptr;
    ScreenModeManager* screen = nullptr;
    PerformanceModeManager* modes = nullptr;
    IPadManager* pads = nullptr;
    ISampleLoader* loader = nullptr;
    SampleCache* cache = nullptr;
    PadDerivedRenderer* renderer = nullptr;
    SongModel* songs = nullptr;
    SongEditViewModel* songEdit = nullptr;
    EffectsController* effects = nullptr;
};
} // namespace tulo
