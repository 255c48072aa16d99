#pragma once

#include "ui/face/TurntableComponent.h"
#include "ui/machine/MachineView.h"
#include "ui/sequencer/DrumGridEditorComponent.h"

namespace tulo::test
{
/** Puts the first forms of the step grid and turntable in their rows of the
    view table, as their views will be once they are drawn. */
inline void buildFirstForms (MachineView& view)
{
    const auto build = [&view] (MachineView::ViewId id, juce::Component* component)
    {
        ViewRow row;
        row.id = id;
        row.component = [component]
        { return component; };
        view.addViewRow (std::move (row));
    };
    build (MachineView::ViewId::sequencer, view.getDrumGridEditor());
    build (MachineView::ViewId::turntable, view.getTurntable());
}
} // namespace tulo::test
