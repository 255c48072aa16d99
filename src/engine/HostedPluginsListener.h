#pragma once

namespace tulo
{
/** Told on the message thread when hosted plug-in instances may have gone: after the engine's
    housekeeping freed retired objects, and when it releases its resources on the message
    thread. A listener removes itself from the engine before it goes. */
class HostedPluginsListener
{
public:
    virtual ~HostedPluginsListener() = default;
    virtual void hostedPluginsChanged() = 0;
};
} // namespace tulo
