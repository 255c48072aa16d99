#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <juce_core/juce_core.h>

namespace tulo
{
class KnobComponent;
class MasterStripModel;
class MixesModel;
class PadGroupModel;
struct MasterControlMixServices;

/** A stored mix as the Select Mix page lists it. */
struct MasterControlMixInfo
{
    bool found = false;
    int mixId = 0;
    juce::String name;
};

/** The mix pages of the master control: a mix defined from the desk and one recalled from
    the Select Mix page, each one undoable step, and the Mix Volume knob with the output gain
    it shows while it is dragged. Message thread. */
class MasterControlMixPages
{
public:
    MasterControlMixPages (const MasterControlPageContext& context, const MasterControlMixServices& services, KnobComponent& mixVolumeKnob);

    /** The mixes node the Select Mix page lists, and the models a mix is taken from and put
        back on; each may stay unset. */
    void setMixModels (MixesModel* mixes, PadGroupModel* groups, MasterStripModel* master) noexcept;

    /** Stores the desk as a new mix, one undoable step "Define Mix"; "Mix pool full" at 99. */
    void defineMixFromDesk();
    void openSelectMixPage();
    void closeSelectMixPage();
    /** Left 1, Right 2, Enter 3; any other key closes the page. */
    void selectMixPageKey (int key);
    /** Recalls the highlighted mix as one undoable step "Apply Mix"; the page stays. */
    void applyHighlightedMix();
    void showSelectMixPage();

    MasterControlMixInfo mixInfoAt (int position) const;

    /** The Mix Volume knob at the gain's position, its listeners not told. */
    void setMixVolumeKnob (float gain);
    int mixVolumeKnobPosition() const;
    /** The knob's gain on line 1 while it is dragged. */
    void drawOutputGain();
    /** "Output Gain: " and the knob's gain in whole dB ("+12dB", "-06dB"), or "OFF". */
    static juce::String outputGainText (int knobPosition);

private:
    MasterControlScreen& screen;
    PageFlags& pages;
    MasterControlLinks& links;
    ILcdPageHost& host;
    const MasterControlMixServices& services;
    KnobComponent& knob;
    MixesModel* mixesModel = nullptr;
    PadGroupModel* groupModel = nullptr;
    MasterStripModel* masterStripModel = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlMixPages)
};
} // namespace tulo
