#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/LedIndicatorComponent.h"

#include <functional>
#include <memory>

namespace tulo
{
/** A face key with a small lamp above it: the column buttons of the function menus. */
class LedButtonComponent final : public juce::Component
{
public:
    explicit LedButtonComponent (ButtonType type);
    ~LedButtonComponent() override;

    /** Called when the key is pressed. */
    std::function<void()> onClick;

    void setLit (bool shouldBeLit);

    /** The key, for owners that set its id or flash it. */
    ButtonComponent& getButton() noexcept { return button; }
    LedIndicatorComponent& getLed() noexcept { return *led; }

    void resized() override;

private:
    ButtonComponent button;
    std::unique_ptr<LedIndicatorComponent> led;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedButtonComponent)
};
} // namespace tulo
