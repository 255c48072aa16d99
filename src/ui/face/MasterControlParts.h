/*
 * Gathers the panel's pages, keys, dispatch, reactions and layout into one struct nested in
 * MasterControlComponent, together with the flags and prompts that those parts share. Data flows
 * through the shared members: the services and links lead out of the panel, while the page flags
 * and pending prompts record what is open or waiting for an answer. The pages stand in the middle,
 * and the parts that route input and changes to them come last. Construction therefore runs from
 * the shared state, through the pages, to the parts that call them.
 */
#pragma once

// The master control's parts as the panel holds them; only the panel's own files include this.

#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlDispatch.h"
#include "ui/face/MasterControlEffectPages.h"
#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlKeys.h"
#include "ui/face/MasterControlLayout.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlMidiPages.h"
#include "ui/face/MasterControlMixPages.h"
#include "ui/face/MasterControlModePages.h"
#include "ui/face/MasterControlPadActions.h"
#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MasterControlPageOrder.h"
#include "ui/face/MasterControlPreviewPages.h"
#include "ui/face/MasterControlReactions.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlSegmentPages.h"
#include "ui/face/MasterControlSequencePages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MasterControlSongEdit.h"
#include "ui/face/MasterControlSoundPages.h"
#include "ui/face/MasterControlTempoPage.h"

namespace tulo
{
/** Every part, each built with what it reaches, in the order they need each other. */
struct MasterControlComponent::Parts
{
    Parts (MasterControlComponent& panel, EditHistory& history, SequencerModel& sequencer);

    // C++ builds members in the order declared here, whatever order the constructor's initialiser
    // list has, and destroys them in reverse. The reactions, for example, hold references to the
    // pages, flags and prompts, so they must stay below them.
    MasterControlServices services;
    MasterControlLinks links;
    PageFlags pages;
    PendingPrompts prompts;
    MasterControlScreen screen;
    MasterControlPageContext context;
    MasterControlConfirmPage confirm;
    MasterControlPreviewPages preview;
    MasterControlHomeScreen home;
    MasterControlTempoPage tempo;
    MasterControlModePages modes;
    MasterControlSongEdit songEdit;
    MasterControlPadActions padActions;
    MasterControlDiskPages disk;
    MasterControlMidiPages midi;
    MasterControlMixPages mix;
    MasterControlSegmentPages segments;
    MasterControlSequencePages sequence;
    MasterControlSoundPages sound;
    MasterControlEffectPages effects;
    MasterControlSamplingPages sampling;
    MasterControlPageOrder order;
    MasterControlKeys keys;
    MasterControlDispatch dispatch;
    MasterControlReactions reactions;
    MasterControlLayout layout;
};
} // namespace tulo
