/*
 * Flips the deck's state before telling the listener, so isEngaged() already agrees inside the
 * callback.
 */
#include "TurntableComponent.h"

namespace tulo
{
TurntableComponent::TurntableComponent() = default;

TurntableComponent::~TurntableComponent() = default;

void TurntableComponent::toggleEngaged()
{
    engaged = ! engaged;
    if (onEngagedChanged)
        onEngagedChanged (engaged);
}
} // namespace tulo
