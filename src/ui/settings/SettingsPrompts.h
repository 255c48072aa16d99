#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The settings view's file choosers and warning boxes: the framework's by default, replaced
    by a script in tests. Both return at once and answer later on the message thread. */
class SettingsPrompts
{
public:
    virtual ~SettingsPrompts() = default;

    struct Chooser
    {
        juce::String title;
        juce::File initialFolder;
        juce::String patterns;
    };

    /** Asks for one existing file; `onChosen` gets it, or an empty file when cancelled. */
    virtual void chooseFileToOpen (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) = 0;
    /** Asks for one folder; `onChosen` gets it, or an empty file when cancelled. */
    virtual void chooseFolder (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) = 0;
    /** A warning with one "OK" button. */
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;

    static std::unique_ptr<SettingsPrompts> makeFrameworkPrompts();
};
} // namespace tulo
