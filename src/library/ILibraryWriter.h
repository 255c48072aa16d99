#pragma once

#include <functional>

namespace tulo::library
{
class LibraryStore;

/** Where writes to the sample library go: each task runs on the library's one writing thread,
    and its completion, when given, is posted to the message thread afterwards. */
class ILibraryWriter
{
public:
    virtual ~ILibraryWriter() = default;
    virtual void enqueueWrite (std::function<void (LibraryStore&)> task, std::function<void()> onDone) = 0;
};
} // namespace tulo::library
