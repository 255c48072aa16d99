#pragma once

#include "ui/face/TurntableComponent.h"
#include "ui/machine/MachineView.h"

namespace tulo::test
{
/** Puts the first form of the turntable in its row of the view table, as its view will be
    once it is drawn. */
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
    build (MachineView::ViewId::turntable, view.getTurntable());
}
} // namespace tulo::test
