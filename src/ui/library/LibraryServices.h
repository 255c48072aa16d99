#pragma once

namespace tulo::library
{
class LibraryImportService;
class LibraryStore;
} // namespace tulo::library

namespace tulo
{
/** The processor's sample library as the panel's parts reach it: its store and its import
    service, both null in the plug-in and fixed for the panel's life. Message thread. */
class LibraryServices
{
public:
    LibraryServices (library::LibraryStore* store, library::LibraryImportService* importService) noexcept;

    library::LibraryStore* getStore() const noexcept { return store; }
    library::LibraryImportService* getImportService() const noexcept { return importService; }

    /** The import service is there and the store is open. */
    bool isLibraryReady() const;
    bool isImportRunning() const;

private:
    library::LibraryStore* store = nullptr;
    library::LibraryImportService* importService = nullptr;
};
} // namespace tulo
