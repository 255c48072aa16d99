#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
class MasterControlScreen;

/** The LCD's yes/no page: the title, a detail line and "9=Yes  7=No". Enter or keypad 9
    answers yes, Tempo or keypad 0 or 7 no; the answer runs its callback. An export's form
    shows its subject as a name and "Confirm? (y/n)". Message thread. */
class MasterControlConfirmPage
{
public:
    explicit MasterControlConfirmPage (MasterControlScreen& screen) noexcept;

    /** Ends a transient text and shows the page. */
    void show (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo = {});
    /** The open page in an export's form, drawn again. */
    void showAsDescribed();
    /** A line over "9=Yes  7=No" in place of "(yes/no)", drawn again. */
    void setStatus (const juce::String& status);
    void draw();
    bool isOpen() const noexcept { return page.active; }

    /** Closes the page, then runs the answer's callback: one that opens another page or shows
        a message wins. False when no page is open. */
    bool answer (bool yes);
    /** Closes the page as a No would, with no redraw. */
    void closeAsNo();
    /** Closes the page; neither callback runs. */
    void close() noexcept { page = {}; }

private:
    struct Page
    {
        bool active = false;
        juce::String title, detail;
        std::function<void()> onYes, onNo;
        juce::String status;
        bool described = false;
    };

    MasterControlScreen& screen;
    Page page;
};
} // namespace tulo
