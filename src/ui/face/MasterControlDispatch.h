#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MenuNavigationManager.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
class MasterControlConfirmPage;
class MasterControlDiskPages;
class MasterControlMidiPages;
class MasterControlMixPages;
class MasterControlModePages;
class MasterControlPadActions;
class MasterControlPreviewPages;
class MasterControlSamplingPages;
class MasterControlSegmentPages;
class MasterControlSongEdit;
class MasterControlSoundPages;
class MasterControlTempoPage;
struct MasterControlDiskServices;

/** The master control's function dispatch: what a chosen item of the four menus does, what
    moving the highlight or opening and closing a menu ends, and the item number as it is
    typed on the LCD. Message thread. */
class MasterControlDispatch
{
public:
    /** The pages the menus open and close. */
    struct Pages
    {
        MasterControlConfirmPage& confirm;
        MasterControlDiskPages& disk;
        MasterControlMidiPages& midi;
        MasterControlModePages& modes;
        MasterControlMixPages& mix;
        MasterControlPadActions& padActions;
        MasterControlPreviewPages& preview;
        MasterControlSamplingPages& sampling;
        MasterControlSegmentPages& segments;
        MasterControlSongEdit& songEdit;
        MasterControlSoundPages& sound;
        MasterControlTempoPage& tempo;
    };

    MasterControlDispatch (const MasterControlPageContext& context, const MasterControlDiskServices& diskServices, Pages pages);

    void submenuSelected (MenuNavigationManager::MenuId id, int number);
    void highlightChanged (MenuNavigationManager::MenuId id, int index);
    void menuChanged (MenuNavigationManager::MenuId id);

    // The menu's keypad entry of an item number.
    void digitEntered (int digit, int position);
    void numberEntered();
    void entryCancelled();
    void entryCleared();

private:
    void submenuSelectedInSetup (int number);
    void submenuSelectedInDisk (int number);
    void confirmClear (const juce::String& title, std::function<bool()> clear, const juce::String& done);

    MasterControlPageContext context;
    MasterControlScreen& screen;
    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    const MasterControlDiskServices& services;
    Pages parts;
};
} // namespace tulo
