#pragma once

#include "library/LibraryImportService.h"
#include "support/MessagePump.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tulo::test
{
/** Runs a write on the import thread and waits for it. That thread owns the store's writer
    connection while the service runs: a write there from the message thread would race the
    thread's own work on the connection, and a pending row could be analysed between its
    insert and the test's own update. */
inline bool writeOnImportThread (library::LibraryImportService& service, std::function<void (library::LibraryStore&)> task,
                                 int timeoutMs = 10000)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    service.enqueueWrite (std::move (task), [done]
                          { done->store (true); });
    return pumpUntil ([done]
                      { return done->load(); },
                      timeoutMs);
}
} // namespace tulo::test
