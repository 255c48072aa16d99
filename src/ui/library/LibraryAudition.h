#pragma once

#include "state/BankSwitchListener.h"
#include "ui/library/LibraryFlatButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class IPadAuditionOverlay;
class IPadManager;
class LibraryPanelRows;

/** Plays a library sample through the selected pad's settings without loading it, names it in
    a banner row with a Stop button, and ends it when the bank switches, the banks reload or
    another pad is selected. Refused on a bank in multi mode and on a pad that holds a hosted
    instrument. Message thread. */
class LibraryAudition : private BankSwitchListener
{
public:
    /** `rows` repaints the auditioned row's mark; the banner and Stop go into `panel`, which
        lays itself out again as the banner comes and goes. */
    LibraryAudition (IPadAuditionOverlay* audition, IPadManager& pads, juce::Component& rows, juce::Component& panel);
    ~LibraryAudition() override;

    void toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name);
    void stopAudition();
    void refreshAuditionBanner();
    /** The engine has an auditioned pad. */
    bool isAuditionActive() const;
    bool isAuditioningSample (int64_t id) const;
    bool selectedPadBankInMultiMode() const;
    bool selectedPadHasInstrument() const;
    /** The engine can audition at all. */
    bool hasAudition() const noexcept { return audition != nullptr; }

    /** The banner row, only while the engine auditions: Stop at the right, the banner the rest. */
    void layoutBannerRow (LibraryPanelRows& rows);

private:
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    void banksReloaded (int activeBank) override;

    IPadAuditionOverlay* audition = nullptr;
    IPadManager& pads;
    juce::Component& rows;
    juce::Component& panel;
    juce::Label banner;
    LibraryFlatButton stopButton { "Stop" };
    juce::String auditionName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryAudition)
    JUCE_DECLARE_NON_COPYABLE (LibraryAudition)
};
} // namespace tulo
