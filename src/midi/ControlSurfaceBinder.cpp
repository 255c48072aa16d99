/*
 * Builds the complete list of slot-to-identity pairs from the stored bank and mapping and hands it
 * to the registry, which ignores a map equal to its present one. A changed pad mapping, a new set
 * of sources and a changed mode value all end in the same publish step. The sources are held as
 * raw pointers, so each must stay alive until the binder detaches or is destroyed.
 */
#include "midi/ControlSurfaceBinder.h"

#include "midi/SurfaceSlots.h"
#include "state/MachineCounts.h"

namespace tulo
{
ControlSurfaceBinder::ControlSurfaceBinder (ControlRegistry& registryToUse) : registry (registryToUse) {}

ControlSurfaceBinder::~ControlSurfaceBinder()
{
    detach();
}

void ControlSurfaceBinder::setPadMapping (int bank, int absolute)
{
    // The members start at bank 0 and mapping 1, so a first call with just these values publishes
    // nothing; attach does so regardless.
    if (bank == activeBank && absolute == absolutePadMapping)
        return;
    activeBank = bank;
    absolutePadMapping = absolute;
    publish();
}

std::vector<std::pair<ControlAddress, ControlAddress>> ControlSurfaceBinder::computeSlotTargets() const
{
    std::vector<std::pair<ControlAddress, ControlAddress>> pairs;
    pairs.reserve (51);

    const auto bankRelative = absolutePadMapping == 0;
    // A bank past the last one yields no pad pairs under bank-relative mapping, which leaves the
    // pad slots without a target. Absolute mapping ignores the bank.
    if (! bankRelative || activeBank < numBanks)
        for (int n = 0; n < padsPerBank; ++n)
        {
            // With eight pads per bank, slot 3 of bank 2 drives pad 2 * 8 + 3 = 19; under absolute
            // mapping it drives pad 3. A negative bank gives negative numbers, which are skipped.
            const auto pad = bankRelative ? activeBank * padsPerBank + n : n;
            if (pad < 0)
                continue;
            pairs.emplace_back (ControlAddress::makePositional (SurfaceFamily::pad, n),
                                ControlAddress::makeNamed (controlIds::padId (pad), "pad"));
        }

    for (const auto family : { SurfaceFamily::fader, SurfaceFamily::transport, SurfaceFamily::button, SurfaceFamily::knob })
        for (int slot = 0; slot < ControlAddress::slotCount (family); ++slot)
            pairs.emplace_back (ControlAddress::makePositional (family, slot),
                                ControlAddress::makeNamed (controlIds::appId(), surfaceSlotTargetKey (family, slot)));
    return pairs;
}

void ControlSurfaceBinder::publish()
{
    registry.setPositionalTargets (computeSlotTargets());
}

void ControlSurfaceBinder::attach (PerformanceModeSource* performance, MenuNavigationSource* menus, ScreenModeSource* screen)
{
    detach();
    performanceSource = performance;
    menuSource = menus;
    screenSource = screen;
    if (performanceSource != nullptr)
    {
        // The present value is stored directly and not through takeValue, so attaching publishes
        // once, at the end, with all three values in place.
        performanceMode = performanceSource->getCurrentMode();
        performanceSource->addListener (this);
    }
    if (menuSource != nullptr)
    {
        openMenu = menuSource->getOpenMenu();
        menuSource->addListener (this);
    }
    if (screenSource != nullptr)
    {
        screenMode = screenSource->getSongSegmentMode();
        screenSource->addListener (this);
    }
    publish();
}

void ControlSurfaceBinder::detach()
{
    if (performanceSource != nullptr)
        performanceSource->removeListener (this);
    if (menuSource != nullptr)
        menuSource->removeListener (this);
    if (screenSource != nullptr)
        screenSource->removeListener (this);
    // Cleared so that a second detach, such as the destructor's, does nothing. The stored modes
    // and the registry's slot map stay as they were.
    performanceSource = nullptr;
    menuSource = nullptr;
    screenSource = nullptr;
}

void ControlSurfaceBinder::takeValue (int& stored, int value)
{
    // The modes do not enter the map today; republishing lets the registry tell listeners
    // only when something did change.
    if (stored == value)
        return;
    stored = value;
    publish();
}

void ControlSurfaceBinder::performanceModeChanged (int mode) { takeValue (performanceMode, mode); }
void ControlSurfaceBinder::menuOpened (int menuId) { takeValue (openMenu, menuId); }
void ControlSurfaceBinder::songSegmentModeChanged (int mode) { takeValue (screenMode, mode); }
} // namespace tulo
