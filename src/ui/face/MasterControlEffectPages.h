#pragma once

#include "effects/Effect.h"
#include "ui/face/MasterControlPageContext.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace tulo
{
/** The effect slot pages of the Master FX and Per-Pad FX modes on the master control's LCD:
    one slot of the chain with its effect, parameters, sidechain and wet/dry as the faders set
    them, the Add effect list and the Remove effect question. In those modes an undo or redo
    shows the slot as it now is. Message thread. */
class MasterControlEffectPages
{
public:
    explicit MasterControlEffectPages (const MasterControlPageContext& context);
    ~MasterControlEffectPages();

    void showMasterFxPage();
    void showPadFxPage();
    /** The Add effect list, the Remove effect question or the slot, in that order. */
    void showFxSlotPage (int target, int index, const juce::String& title, bool multi);
    void showFxPickerPage (const juce::String& titleLine);
    void showFxRemovePage (int target, int index, const juce::String& titleLine);
    void addPickedEffect();
    void removeSlotEffect();
    void closeFxPicker();
    void cancelFxRemove();
    /** The parameter's name, ": " and its value at its fader. */
    juce::String fxParamText (int parameter) const;
    /** The catalogue's name of a known type; for type 0 the key itself, "?" when empty. */
    static juce::String effectNameForType (int type, const juce::String& key);

    /** Left, Right and Enter in the effect modes. */
    void handleNavKey (int key);
    void handleDigit (int digit);
    /** Follows the edit history while a performance-mode manager is attached. */
    void watchHistory (bool watch);

private:
    /** The chain the effect mode shows: master (2, 0) or the edited pad's (0, pad). */
    bool fxTarget (int& target, int& index, juce::String& title, bool& multi) const;
    juce::ValueTree fxSlotNode (int target, int index) const;
    juce::String fxTitleLine (const juce::String& title, bool multi) const;

    struct HistoryWatch final : juce::ChangeListener
    {
        explicit HistoryWatch (MasterControlEffectPages& pagesToWatch) : owner (pagesToWatch) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        MasterControlEffectPages& owner;
    };

    MasterControlScreen& screen;
    PageFlags& pages;
    MasterControlLinks& links;
    ILcdPageHost& host;
    std::unique_ptr<HistoryWatch> historyWatch;
    // An instance of the shown slot's effect type, loaded from the slot for what its state
    // decides (the sidechain, which parameters are on); the list itself is the catalogue's.
    int fxPreviewType = 0;
    std::unique_ptr<Effect> fxPreviewEffect;
};
} // namespace tulo
