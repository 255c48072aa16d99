#pragma once

#include "midi/ControlRegistry.h"
#include "midi/SurfaceModeSources.h"

#include <utility>
#include <vector>

namespace tulo
{
/** Decides which stable identity every positional slot of the control surface drives and
    publishes that as the registry's slot map: the pad slots follow the active bank under
    bank-relative mapping, every other slot is fixed. Message thread only. */
class ControlSurfaceBinder final : private PerformanceModeSource::Listener, private MenuNavigationSource::Listener, private ScreenModeSource::Listener
{
public:
    explicit ControlSurfaceBinder (ControlRegistry& registry);
    ~ControlSurfaceBinder() override;

    /** Publishes when either value changed; `absolutePadMapping` 1 absolute, 0 bank-relative. */
    void setPadMapping (int activeBank, int absolutePadMapping);
    void publish();

    /** Any of the three may be null. Detaches from earlier ones first, then publishes. */
    void attach (PerformanceModeSource* performance, MenuNavigationSource* menus, ScreenModeSource* screen);
    void detach();

    /** The slot map for the stored state: pads, faders, transport, buttons, knobs. */
    std::vector<std::pair<ControlAddress, ControlAddress>> computeSlotTargets() const;

    int getPerformanceMode() const noexcept { return performanceMode; }
    int getOpenMenu() const noexcept { return openMenu; }
    int getScreenMode() const noexcept { return screenMode; }

private:
    void performanceModeChanged (int mode) override;
    void menuOpened (int menuId) override;
    void songSegmentModeChanged (int mode) override;
    void takeValue (int& stored, int value);

    ControlRegistry& registry;
    int performanceMode = 0;
    int openMenu = 0;
    int screenMode = 0;
    int activeBank = 0;
    int absolutePadMapping = 1;
    PerformanceModeSource* performanceSource = nullptr;
    MenuNavigationSource* menuSource = nullptr;
    ScreenModeSource* screenSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSurfaceBinder)
};
} // namespace tulo
