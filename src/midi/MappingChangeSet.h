#pragma once

#include "midi/RoutingSnapshot.h"

#include <cstdint>
#include <vector>

namespace tulo
{
/** One change to the route and binding tables, applied as a whole: route resets, binding
    resets, route edits, binding edits, in that order. */
struct MappingChangeSet
{
    struct RouteEdit
    {
        std::int32_t port = 0;
        std::int32_t channel = 1;
        std::uint8_t kind = 0;
        std::uint8_t instrumentPad = 255;
        std::uint8_t thru = 0;
    };

    struct BindingEdit
    {
        std::int32_t port = 0;
        std::uint8_t messageClass = 0; // a `MessageClass`; kept raw so that a bad one can be refused
        std::int32_t channel = 1;
        std::int32_t number = 0;
        BindingEntry entry;
    };

    std::vector<std::int32_t> routeResets;
    std::vector<std::int32_t> bindingResets;
    std::vector<RouteEdit> routeEdits;
    std::vector<BindingEdit> bindingEdits;

    bool touchesRoutes() const noexcept { return ! routeResets.empty() || ! routeEdits.empty(); }
};
} // namespace tulo
