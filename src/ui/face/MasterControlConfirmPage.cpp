/*
 * Puts one yes/no question on the LCD and runs the matching callback at most once: the question is
 * stored and drawn, then answered or closed as no. Neither ending redraws, so the next page is up
 * to the callback or the caller.
 */
#include "ui/face/MasterControlConfirmPage.h"

#include "ui/face/MasterControlScreen.h"
#include "ui/lcd/FaceValueHelpers.h"

#include <utility>

namespace tulo
{
MasterControlConfirmPage::MasterControlConfirmPage (MasterControlScreen& screenToUse) noexcept : screen (screenToUse) {}

void MasterControlConfirmPage::show (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo)
{
    screen.cancelMessage();
    // Replaces the whole record, so an earlier question's status and described layout don't carry
    // over, and its onNo is not run.
    page = { true, title, detail, std::move (onYes), std::move (onNo), {}, false };
    draw();
}

void MasterControlConfirmPage::showAsDescribed()
{
    page.described = true;
    draw();
}

void MasterControlConfirmPage::setStatus (const juce::String& status)
{
    page.status = status;
    draw();
}

void MasterControlConfirmPage::draw()
{
    // The pad prompts' questions fill the line; the export subjects are cut as names.
    if (page.described)
        screen.writePage (juce::StringArray { page.title, pageNameLimit (page.detail), juce::String(), juce::String ("Confirm? (y/n)") }, 1);
    else
        screen.writePage (juce::StringArray { page.title, page.detail, page.status.isNotEmpty() ? page.status : juce::String ("(yes/no)"), juce::String ("9=Yes  7=No") }, 1);
}

bool MasterControlConfirmPage::answer (bool yes)
{
    if (! page.active)
        return false;
    // The page is emptied before the callback runs, so a callback may show a follow-up question
    // without it being wiped here.
    auto answered = std::exchange (page, {});
    if (auto& callback = yes ? answered.onYes : answered.onNo)
        callback();
    return true;
}

void MasterControlConfirmPage::closeAsNo()
{
    // Cleared first, so a call back into this page from onNo finds nothing open.
    const auto wasOpen = std::exchange (page.active, false);
    page.onYes = nullptr;
    auto onNo = std::exchange (page.onNo, {});
    if (wasOpen && onNo)
        onNo();
}
} // namespace tulo
