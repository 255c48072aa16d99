#pragma once

#include "ui/face/ScreenModeManager.h"

#include <functional>

namespace tulo
{
/** Tells one callback whether the screen mode is song mode, at every mode change (not at
    construction). Message thread only. */
class SongModeActivator final : public ScreenModeManager::Listener
{
public:
    SongModeActivator (ScreenModeManager& manager, std::function<void (bool)> callback);
    ~SongModeActivator() override;

    void modeChanged (int mode) override;

private:
    ScreenModeManager& manager;
    std::function<void (bool)> callback;

    JUCE_DECLARE_NON_COPYABLE (SongModeActivator)
};
} // namespace tulo
