#pragma once

#include "ui/face/MasterControlPageContext.h"

namespace tulo
{
class MasterControlConfirmPage;
class MasterControlDiskPages;
class MasterControlEffectPages;
class MasterControlHomeScreen;
class MasterControlMidiPages;
class MasterControlMixPages;
class MasterControlModePages;
class MasterControlPreviewPages;
class MasterControlSamplingPages;
class MasterControlSegmentPages;
class MasterControlSequencePages;
class MasterControlSongEdit;
class MasterControlSoundPages;
class MasterControlTempoPage;
struct MasterControlModeServices;

/** Which page the master control's LCD shows: there is no variable for it. It follows from
    the page flags, the prompts, the performance mode and the menu state, by one order of
    precedence. Message thread. */
class MasterControlPageOrder
{
public:
    /** Every page the order draws. */
    struct Pages
    {
        MasterControlConfirmPage& confirm;
        MasterControlDiskPages& disk;
        MasterControlMidiPages& midi;
        MasterControlModePages& modes;
        MasterControlMixPages& mix;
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

    MasterControlPageOrder (const MasterControlPageContext& context, const MasterControlModeServices& modeServices, Pages pages);

    /** The page refresh would draw now. */
    MasterControlLcdPage currentPage() const;
    /** Draws the page that applies now; pending yes/no prompts end unless a page above them
        holds the LCD. */
    void refresh();
    /** No page, prompt, menu or page-owning mode holds the LCD. */
    bool isLcdIdle() const;
    /** The LCD waits for keypad input (yes/no or digits). */
    bool hasActiveLcdPrompt() const;
    /** Nothing but the home screen is on the LCD (the tempo page counts as home). */
    bool isHomeScreenShown() const;

private:
    void draw (MasterControlLcdPage page);

    MasterControlPageContext context;
    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    const MasterControlModeServices& modeServices;
    Pages parts;
};
} // namespace tulo
