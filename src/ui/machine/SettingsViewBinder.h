#pragma once

#include "ui/machine/MachineViewTable.h"

#include <functional>

namespace tulo
{
class CustomImageLibrary;
class FaceplateComponent;
class SettingsView;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The settings view's hookups to the machine: the image libraries it lists, the face it
    previews, the manual, the news and SP-1200 mode, and its row of the view table. */
class SettingsViewBinder
{
public:
    /** What the settings view reaches of the machine; every reference outlives the view. */
    struct Machine
    {
        help::HelpModeViewModel& helpMode;
        /** The scaled face (header, faceplate, footer) that the previews draw. */
        juce::Component& face;
        FaceplateComponent& faceplate;
        CustomImageLibrary& backgroundLibrary;
        CustomImageLibrary& textureLibrary;
        std::function<void()> openManual;
        std::function<void (int mode)> requestSp1200Mode;
    };

    static void bind (SettingsView& view, const Machine& machine);
    /** The news entry closes the view, then shows the news; none while `showNews` is empty. */
    static void offerNews (SettingsView& view, std::function<void()> showNews);
    /** Only its own verb opens the settings view; closing it stops its tick. */
    static ViewRow row (SettingsView& view, ViewRow::FitToView fit);
};
} // namespace tulo
