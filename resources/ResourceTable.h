#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tulo::resources
{
/** One embedded resource: its bytes stay valid for the life of the process. */
struct Resource
{
    const void* data = nullptr;
    std::size_t size = 0;

    explicit operator bool() const noexcept { return data != nullptr; }
};

/** Looks an embedded resource up by its file name ("about.txt"); an unknown name gives an empty resource.
    Any thread. */
Resource find (std::string_view fileName) noexcept;

/** The file names of every embedded resource, in table order. */
std::vector<std::string_view> names();
} // namespace tulo::resources
