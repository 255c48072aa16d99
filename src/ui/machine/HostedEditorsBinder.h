#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

class PluginProcessor;

namespace tulo
{
class EmbeddedPluginEditorOverlay;
class HostedEditorWindowManager;

/** The hosted plug-ins' editors' hookups to the machine: the windows and the overlay over the
    face share each instance's one editor, and the overlay has its row of the view table. */
class HostedEditorsBinder
{
public:
    /** What the editors reach of the machine; every reference outlives them. */
    struct Machine
    {
        PluginProcessor& processor;
        /** The overlay closed: the face comes back. */
        std::function<void()> overlayClosed;
    };

    static void bind (HostedEditorWindowManager& windows, EmbeddedPluginEditorOverlay& overlay, const Machine& machine);
    /** The overlay hides the face but leaves the face's keys working. */
    static ViewRow row (EmbeddedPluginEditorOverlay& overlay);
};
} // namespace tulo
