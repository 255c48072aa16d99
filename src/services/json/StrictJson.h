#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace vyr::json
{
/** Reads one small, well-formed JSON document taken from the maker's service or its cache.

    Gives the discarded value, never an exception, when the text is empty, longer than
    `maxBytes`, starts with a byte-order mark, holds a NUL byte, is not exactly one JSON value
    (no comments), nests a key or value inside more than `maxDepth` containers, or names a
    key twice in one object. Pure; any thread. */
nlohmann::json parseHardened (const char* text, std::size_t size, std::size_t maxBytes, int maxDepth);

inline nlohmann::json parseHardened (std::string_view text, std::size_t maxBytes, int maxDepth)
{
    return parseHardened (text.data(), text.size(), maxBytes, maxDepth);
}

/** True when every key of the object is one of `allowedKeys`, byte for byte; an object
    without keys always passes. A value that is not an object fails. */
bool hasOnlyKeys (const nlohmann::json& value, std::span<const std::string_view> allowedKeys);

inline bool hasOnlyKeys (const nlohmann::json& value, std::initializer_list<std::string_view> allowedKeys)
{
    return hasOnlyKeys (value, std::span<const std::string_view> (allowedKeys.begin(), allowedKeys.size()));
}
} // namespace vyr::json

namespace vyr
{
/** Whether the text is an http:// or https:// address (scheme in any case) with a plain
    host name, an IPv4 address or a bracketed IPv6 host, an optional port, and no user part,
    space or control character. The scheme's case and the host's existence are not checked
    further; callers that need an encrypted link test for "https://" first. */
bool isWellFormedUrl (std::string_view url);
} // namespace vyr
