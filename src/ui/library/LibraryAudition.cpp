/*
 * Starts and stops the audition of a library row on the selected pad and keeps the banner in step
 * with the overlay. The overlay holds the playing state and this class adds only the sample's
 * name, so the queries ask the overlay each time. A change goes through refreshAuditionBanner,
 * which has the panel lay itself out again, and layoutBannerRow then shows or hides the row. Pad
 * manager events end an audition whose pad context has changed.
 */
#include "ui/library/LibraryAudition.h"

#include "edit/PadLookup.h"
#include "engine/interfaces/IPadAuditionOverlay.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryPanelRows.h"

namespace tulo
{
LibraryAudition::LibraryAudition (IPadAuditionOverlay* overlay, IPadManager& padManager, juce::Component& list, juce::Component& owner)
    : audition (overlay), pads (padManager), rows (list), panel (owner)
{
    pads.addListener (this);
    banner.setFont (MachineAssets::europaFont (13.0f));
    banner.setColour (juce::Label::textColourId, juce::Colour (libraryPalette::accent));
    banner.setJustificationType (juce::Justification::centredLeft);
    banner.setComponentID ("library.audition-banner");
    // Added hidden; layoutBannerRow makes the banner and Stop visible while something plays.
    panel.addChildComponent (banner);
    stopButton.setOnClick ([this]
                           { stopAudition(); });
    stopButton.setComponentID ("library.audition-stop");
    panel.addChildComponent (stopButton);
}

LibraryAudition::~LibraryAudition()
{
    // Unregistering comes first, so no pad event can reach this object while it is being
    // destroyed.
    pads.removeListener (this);
    if (audition != nullptr)
        audition->stopAudition();
}

bool LibraryAudition::selectedPadBankInMultiMode() const
{
    // An invalid selection, or a bank without a mode object, counts as not in multi mode.
    const auto pad = pads.getSelectedPad();
    if (! validPad (pad))
        return false;
    const auto* mode = pads.getBankMultiMode (pad / padsPerBank);
    return mode != nullptr && mode->getActiveMode() != 0;
}

bool LibraryAudition::selectedPadHasInstrument() const
{
    const auto pad = pads.getSelectedPad();
    return validPad (pad) && padHasInstrument (pads, pad);
}

void LibraryAudition::toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name)
{
    if (audition == nullptr || path.isEmpty() || selectedPadBankInMultiMode() || selectedPadHasInstrument())
        return;
    // The checks above answer false for an invalid pad, so validity needs its own test before the
    // pad is used.
    const auto pad = pads.getSelectedPad();
    if (! validPad (pad))
        return;
    // Set before the request, so the name is in place for whichever banner refresh comes first,
    // the callback's or the one below.
    auditionName = name;
    // The callback may outlive this object, so it holds a weak reference and does nothing once
    // that is null.
    juce::WeakReference<LibraryAudition> self (this);
    audition->auditionSampleOnPad (pad, juce::File (path), sampleId, [self] (bool ok)
                                   {
                                       if (self == nullptr)
                                           return;
                                       if (! ok)
                                           self->auditionName = {};
                                       self->refreshAuditionBanner(); });
    refreshAuditionBanner();
}

bool LibraryAudition::isAuditionActive() const
{
    return audition != nullptr && audition->auditionPad() >= 0;
}

bool LibraryAudition::isAuditioningSample (int64_t id) const
{
    // `id` is compared with the overlay's tag, which lets a list row find out whether it is the
    // one playing.
    return audition != nullptr && audition->isAuditioning() && audition->auditionTag() == id;
}

void LibraryAudition::refreshAuditionBanner()
{
    if (audition != nullptr && audition->isAuditioning())
    {
        // The letter is the bank and the number counts from 1 within it: with 16 pads per bank,
        // pad 17 reads "B2".
        const auto p = audition->auditionPad();
        const auto padText = ! validPad (p) ? juce::String ("?")
                                            : juce::String::charToString (static_cast<juce::juce_wchar> ('A' + p / padsPerBank)) + juce::String (p % padsPerBank + 1);
        banner.setText ("Auditioning " + padText + " - " + auditionName, juce::dontSendNotification);
    }
    // The layout runs even when nothing plays, since that is how the banner row gives its space
    // back.
    panel.resized();
    rows.repaint();
}

void LibraryAudition::stopAudition()
{
    if (audition != nullptr)
        audition->stopAudition();
    auditionName = {};
    refreshAuditionBanner();
}

void LibraryAudition::layoutBannerRow (LibraryPanelRows& layout)
{
    const auto auditioning = audition != nullptr && audition->isAuditioning();
    banner.setVisible (auditioning);
    stopButton.setVisible (auditioning);
    if (! auditioning)
        return;
    auto row = layout.takeRow();
    LibraryPanelRows::fromRight (row, 72, stopButton);
    banner.setBounds (row);
    layout.takeGap();
}

void LibraryAudition::bankSwitched (int)
{
    if (isAuditionActive())
        stopAudition();
}

void LibraryAudition::selectedPadChanged (int pad)
{
    // Selecting the auditioned pad again leaves the sound running.
    if (isAuditionActive() && pad != audition->auditionPad())
        stopAudition();
}

void LibraryAudition::banksReloaded (int)
{
    if (isAuditionActive())
        stopAudition();
}
} // namespace tulo
