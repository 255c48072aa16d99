#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <functional>

namespace tulo
{
class MasterControlDiskPages;
class MasterControlEffectPages;
class MasterControlHomeScreen;
class MasterControlMidiPages;
class MasterControlModePages;
class MasterControlPreviewPages;
class MasterControlSamplingPages;
class MasterControlSegmentPages;
class MasterControlSequencePages;
class MasterControlSongEdit;
class MasterControlSoundPages;
class MasterControlTempoPage;
struct MasterControlTransportServices;

/** The master control's reactions to changes made elsewhere: the screen mode with its
    segment, song and tempo, the performance mode and its faders, bank switches and pad
    selection. Each closes exactly the pages it names, then redraws. Message thread. */
class MasterControlReactions
{
public:
    /** The pages the changes close or redraw. */
    struct Pages
    {
        MasterControlDiskPages& disk;
        MasterControlMidiPages& midi;
        MasterControlModePages& modes;
        MasterControlSegmentPages& segments;
        MasterControlSequencePages& sequence;
        MasterControlSoundPages& sound;
        MasterControlEffectPages& effects;
        MasterControlSamplingPages& sampling;
        MasterControlPreviewPages& preview;
        MasterControlSongEdit& songEdit;
        MasterControlHomeScreen& home;
        MasterControlTempoPage& tempo;
    };

    MasterControlReactions (const MasterControlPageContext& context, const MasterControlTransportServices& services, Pages pages);

    /** Told when the LCD changed the current segment or song. */
    void setOnSegmentOrSongChanged (std::function<void()> callback) { onSegmentOrSongChanged = std::move (callback); }

    // The screen mode.
    void modeChanged();
    void segmentChanged (int segment);
    void songChanged (int song);
    void tempoChanged();
    // The performance modes and the pads.
    void performanceModeChanged (int mode);
    void faderValueChanged (int fader, int value);
    void bankSwitched();
    void selectedPadChanged (int pad);

private:
    /** A load or restore selects pads as it lands: its report stays, and its timer brings the
        page back. */
    void redrawUnlessReporting();

    MasterControlPageContext context;
    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    const MasterControlTransportServices& services;
    Pages parts;
    std::function<void()> onSegmentOrSongChanged;
};
} // namespace tulo
