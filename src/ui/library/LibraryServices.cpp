/*
 * Answers whether the library can be used and whether an import is running from two pointers that
 * may be null, so callers can ask without checking them first.
 */
#include "ui/library/LibraryServices.h"

#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"

namespace tulo
{
LibraryServices::LibraryServices (library::LibraryStore* libraryStore, library::LibraryImportService* service) noexcept
    : store (libraryStore), importService (service)
{
}

bool LibraryServices::isLibraryReady() const
{
    return importService != nullptr && store != nullptr && store->isOpen();
}

bool LibraryServices::isImportRunning() const
{
    return importService != nullptr && importService->isBatchActive();
}
} // namespace tulo
