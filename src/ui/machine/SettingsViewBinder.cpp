/*
 * Connects the settings view to the machine around it, mostly by handing it pointers and callbacks
 * it uses later. The preview provider renders the live face on request, and the news callback is
 * installed separately, since it may be absent. The row ties the view's open and close to the view
 * table.
 */
#include "ui/machine/SettingsViewBinder.h"

#include "ui/face/FaceplateComponent.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/SettingsView.h"

namespace tulo
{
void SettingsViewBinder::bind (SettingsView& view, const Machine& machine)
{
    view.setVisible (false);
    view.setBackgroundLibrary (&machine.backgroundLibrary);
    view.setTextureLibrary (&machine.textureLibrary);
    view.setMachineSnapshotProvider ([&face = machine.face, &faceplate = machine.faceplate] (int width)
                                     {
        // The face alone, without the faceplate's background, so a preview can put a chosen
        // texture behind it.
        MachineChromeSnapshot snapshot;
        const auto w = face.getWidth();
        const auto h = face.getHeight();
        // An unlaid face or a zero width gives the default snapshot; this also keeps the scale
        // below from dividing by zero.
        if (w <= 0 || h <= 0 || width <= 0)
            return snapshot;
        // Suppression must span just the render: left on, the machine itself would go on drawing
        // without its background.
        faceplate.setBackgroundSuppressed (true);
        snapshot.image = face.createComponentSnapshot ({ 0, 0, w, h }, true, static_cast<float> (width) / static_cast<float> (w));
        faceplate.setBackgroundSuppressed (false);
        // Both bounds stay in unscaled face coordinates while the image is scaled: a 1200 wide
        // face asked for at 300 renders at 0.25, yet reports 1200.
        snapshot.machineBounds = { 0, 0, w, h };
        snapshot.faceBounds = faceplate.getBounds();
        return snapshot; });
    view.setOnOpenManual (machine.openManual);
    view.setOnSp1200ModeRequested (machine.requestSp1200Mode);
    view.setHelpModeViewModel (&machine.helpMode);
}

void SettingsViewBinder::offerNews (SettingsView& view, std::function<void()> showNews)
{
    if (! showNews)
    {
        view.setOnShowNews ({});
        return;
    }
    view.setOnShowNews ([&view, showNews = std::move (showNews)]
                        {
        view.close();
        showNews(); });
}

ViewRow SettingsViewBinder::row (SettingsView& view, ViewRow::FitToView fit)
{
    return ViewRow::fitted (
        std::nullopt, view, fit, [&view]
        { view.open(); },
        [&view]
        { view.close(); },
        13, {});
}
} // namespace tulo
