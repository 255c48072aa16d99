// The mix pages: a mix defined from the desk and one recalled from the Select Mix page, each
// one undoable step, and the Mix Volume knob set from a gain and shown as a gain.

#include "ui/face/MasterControlMixPages.h"

#include "ui/face/KnobComponent.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MenuNavigationManager.h"

#include "edit/EditHistory.h"
#include "edit/MixApplyCommand.h"
#include "edit/MixDefineCommand.h"
#include "state/MixesModel.h"
#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;
} // namespace

// Turns mix actions into undoable commands and keeps the Mix Volume knob in step with a gain.
// Defining and applying a mix each build a command from the models given to setMixModels, hook its
// onChanged to a page refresh and release it to the edit history. The Select Mix page lives in the
// shared page flags: opening sets the flag and a zero index, the arrow keys move the index, and
// drawing or applying clamps it to the present list. The knob functions convert between gain and
// fader position and use no command.
MasterControlMixPages::MasterControlMixPages (const MasterControlPageContext& context, const MasterControlMixServices& mixServices, KnobComponent& mixVolumeKnob)
    : screen (context.screen), pages (context.pages), links (context.links), host (context.host), services (mixServices), knob (mixVolumeKnob)
{
}

// Only the pointers are kept, so the caller must keep the models alive or pass null to unset them.
void MasterControlMixPages::setMixModels (MixesModel* mixes, PadGroupModel* groups, MasterStripModel* master) noexcept
{
    mixesModel = mixes;
    groupModel = groups;
    masterStripModel = master;
}

// Without a mixes model, found stays false and mixId stays 0, so test found before using the id.
MasterControlMixInfo MasterControlMixPages::mixInfoAt (int position) const
{
    MasterControlMixInfo info;
    if (mixesModel != nullptr)
        info.found = mixesModel->selectMixAt (position, info.mixId, info.name);
    return info;
}

void MasterControlMixPages::defineMixFromDesk()
{
    if (mixesModel == nullptr || links.padManager() == nullptr)
        return;
    // The limit is tested before a command is built so that a full pool gets its own message; a
    // command that cannot be created ends the call silently.
    if (mixesModel->getNumMixes() >= MixDefineCommand::maxMixes)
    {
        screen.showMessage ("Mix pool full");
        return;
    }
    auto command = MixDefineCommand::create (mixesModel, links.padManager(), &links.sequencer(), links.effectsController(), groupModel, masterStripModel);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::WeakReference<MasterControlMixPages> (this)]
    {
        if (safe != nullptr)
            safe->host.refreshLcdPage();
    };
    // The number has to be read first, because release() empties the pointer on the next line.
    const auto number = command->getMixNumber();
    links.history().perform (command.release(), -1, "Define Mix");
    screen.showMessage ("Defined Mix " + juce::String (number));
}

void MasterControlMixPages::openSelectMixPage()
{
    if (mixesModel == nullptr)
        return;
    pages.selectMixPageActive = true;
    pages.selectMixIndex = 0;
    host.refreshLcdPage();
}

void MasterControlMixPages::closeSelectMixPage()
{
    if (! pages.selectMixPageActive)
        return;
    // The flag drops first, so whatever is drawn next does not find this page still marked active.
    pages.selectMixPageActive = false;
    if (links.menuNavigation() != nullptr)
        links.menuNavigation()->closeMenu();
    else
        host.refreshLcdPage();
}

void MasterControlMixPages::selectMixPageKey (int key)
{
    if (mixesModel == nullptr || (key != left && key != right && key != enter))
    {
        closeSelectMixPage();
        return;
    }
    if (key == enter)
    {
        applyHighlightedMix();
        return;
    }
    const auto count = mixesModel != nullptr ? mixesModel->getNumMixes() : 0;
    if (count > 0)
    {
        const auto index = juce::jmin (pages.selectMixIndex, count);
        // The ends do not wrap: with 3 mixes, Right on index 2 gives 3, which is clamped back to
        // 2, and Left on index 0 stays at 0.
        pages.selectMixIndex = juce::jlimit (0, count - 1, key == left ? index - 1 : index + 1);
    }
    host.refreshLcdPage();
}

void MasterControlMixPages::applyHighlightedMix()
{
    if (mixesModel == nullptr || links.padManager() == nullptr)
        return;
    const auto count = mixesModel->getNumMixes();
    if (count == 0)
        return;
    // The list may have become shorter since the index was set: index 5 with 3 mixes becomes 2.
    // The zero count has already returned, so the range is never empty.
    pages.selectMixIndex = juce::jlimit (0, count - 1, pages.selectMixIndex);
    const auto info = mixInfoAt (pages.selectMixIndex);
    if (! info.found)
        return;
    auto command = MixApplyCommand::create (mixesModel, links.padManager(), &links.sequencer(), info.mixId, links.effectsController(), groupModel, masterStripModel);
    if (command == nullptr)
        return;
    // The history keeps the step after the face may be gone: the hook reaches the engine
    // through copies of the services, the LCD only while it lives.
    command->onChanged = [safe = juce::WeakReference<MasterControlMixPages> (this), recount = services.recountMuteSolo, push = services.onMixStripsApplied]
    {
        // Either service may be unset, and calling an empty std::function would throw.
        if (recount)
            recount();
        if (push)
            push();
        if (safe != nullptr)
            safe->host.refreshLcdPage();
    };
    links.history().perform (command.release(), -1, "Apply Mix");
}

void MasterControlMixPages::showSelectMixPage()
{
    if (mixesModel == nullptr)
        return;
    const auto count = mixesModel->getNumMixes();
    if (count == 0)
    {
        screen.writePage (juce::StringArray { "Select Mix", juce::String(), "No mixes defined" }, 1);
        return;
    }
    pages.selectMixIndex = juce::jlimit (0, count - 1, pages.selectMixIndex);
    const auto info = mixInfoAt (pages.selectMixIndex);
    // The index counts from zero but the page counts from one, so index 2 of 12 reads "3 / 12".
    screen.writePage (juce::StringArray { "Select Mix", info.name, juce::String (pages.selectMixIndex + 1) + " / " + juce::String (count), "< Apply Enter >" }, 1);
}

void MasterControlMixPages::setMixVolumeKnob (float gain)
{
    const auto position = juce::jlimit (0, 127, static_cast<int> (std::lround (faderPositionFromGain (gain))));
    // With a notification, a gain set from code would reach the knob's listeners as if the knob
    // had been turned.
    knob.setValue (position, juce::dontSendNotification);
}

int MasterControlMixPages::mixVolumeKnobPosition() const
{
    return static_cast<int> (std::lround (knob.getValue()));
}

void MasterControlMixPages::drawOutputGain()
{
    screen.writePage (juce::StringArray { juce::String(), outputGainText (static_cast<int> (std::trunc (knob.getValue()))) }, 1);
}

juce::String MasterControlMixPages::outputGainText (int knobPosition)
{
    const auto gain = gainFromFaderPosition (static_cast<float> (knobPosition));
    // Zero has no finite logarithm, so it leaves as OFF before the decibels are worked out.
    if (gain <= 0.0f)
        return "Output Gain: OFF";
    // A gain of 0.5 is about -6.02 dB, rounds to -6 and reads "-06dB". The sign is written
    // separately so that the padding applies to the digits alone; unity gain reads "+00dB".
    const auto db = static_cast<int> (std::lround (20.0 * std::log10 (static_cast<double> (gain))));
    return juce::String ("Output Gain: ") + (db >= 0 ? "+" : "-") + juce::String (std::abs (db)).paddedLeft ('0', 2) + "dB";
}
} // namespace tulo
