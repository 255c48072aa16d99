#pragma once

#include "effects/HostingContext.h"

#include <functional>

namespace tulo
{
/** The face a hosted plug-in effect shows the chain, which cannot see the hosting layer.
    Everything here runs on the message thread. */
class IHostedEffect
{
public:
    virtual ~IHostedEffect() = default;

    /** The unique id of the plug-in this instance hosts or is loading, 0 when none. */
    virtual int currentPluginUid() const = 0;

    /** True while the plug-in instance is being created. */
    virtual bool isLoading() const = 0;

    /** True once a plug-in instance exists. */
    virtual bool hasPluginInstance() const = 0;

    /** The hosted plug-in's name, empty until it is known. */
    virtual juce::String pluginName() const = 0;

    virtual void setHostingContext (const HostingContext& context) = 0;

    /** Called on the message thread when the plug-in has finished loading. */
    virtual void setReadyNotification (std::function<void()> notification) = 0;
};
} // namespace tulo
