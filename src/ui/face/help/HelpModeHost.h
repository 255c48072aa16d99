#pragma once

#include "ui/face/help/HelpModeViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::help
{
/** The component that owns help mode for the views inside it (the machine view); Esc in any
    of those views finds it up the parent chain. */
class HelpModeHost
{
public:
    virtual ~HelpModeHost() = default;

    /** The help mode the host owns; null when it has none. */
    virtual HelpModeViewModel* getHelpModeViewModel() = 0;
};

/** Views call this first in their keyPressed: Esc with help mode on at the nearest host above
    `from` turns help mode off and returns true, so the view leaves the key alone. Any other
    key, no host, or help mode off: false. */
bool dismissHelpOnEscape (juce::Component* from, const juce::KeyPress& key);
} // namespace tulo::help
