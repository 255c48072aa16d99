#pragma once

#include "effects/Effect.h"

#include <memory>
#include <vector>

/* The one table of effect types: the key a slot stores, the names the interface shows, the
   order of the picker, and the factory. Any thread; only createEffect allocates more than the
   string it returns. */
namespace tulo::effectCatalogue
{
/** The stored key; "none" for 0 and numbers outside the table. */
juce::String keyFor (EffectType type);

/** The type whose key equals the text exactly; none for any other text. */
EffectType typeForKey (const juce::String& key);

/** The display name; "?" for 0 and numbers outside the table. */
juce::String displayName (EffectType type);

/** The branded name, or the display name for a type without one of its own. */
juce::String brandedName (EffectType type);

/** The kind label; empty for the hosted plug-in, 0 and numbers outside the table. */
juce::String kindLabel (EffectType type);

/** Whether this build can make the type. */
bool isAvailable (EffectType type);

/** A new, unprepared instance with its parameters at their defaults, or null for a type this
    build cannot make. */
std::unique_ptr<Effect> createEffect (EffectType type);

/** The parameters of the type, as a new instance of it lists them; empty for the hosted plug-in
    (its parameters are the plug-in's), 0 and numbers outside the table. Made once per type on
    first use, so a view reads them without building an effect. */
const std::vector<EffectParamDescriptor>& paramDescriptors (EffectType type);

/** The descriptor of the type's parameter with the id, or null. */
const EffectParamDescriptor* findParamDescriptor (EffectType type, const juce::String& paramId);

/** Whether the type listens to a sidechain source. */
bool usesSidechain (EffectType type);

/** The built-in types in the order the effect picker offers them. */
const std::vector<EffectType>& pickerOrder();

/** The maker of the hosted plug-in type; until one is installed the type is not available. */
using HostedEffectFactory = std::unique_ptr<Effect> (*)();
void setHostedEffectFactory (HostedEffectFactory factory) noexcept;

/** Installs a maker of the hosted type for as long as it lives: the plug-in hosting layer's
    owner holds one. A host may run several instances in one process and close them in any
    order, so installs nest: the newest live one's maker is in place, and when the last goes the
    maker that was there before the first comes back. Message thread. */
class HostedEffectFactoryInstall
{
public:
    explicit HostedEffectFactoryInstall (HostedEffectFactory factory);
    ~HostedEffectFactoryInstall();

    HostedEffectFactoryInstall (const HostedEffectFactoryInstall&) = delete;
    HostedEffectFactoryInstall& operator= (const HostedEffectFactoryInstall&) = delete;

private:
    HostedEffectFactory factory;
};
} // namespace tulo::effectCatalogue
