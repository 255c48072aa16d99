#pragma once

namespace tulo
{
/** Every processor counts as one user of the machine UI's process-wide decoded assets. The UI
    layer, above this one, installs the two calls that load and free them; a build without the
    UI (the headless core) installs none and nothing is loaded. Any thread. */
class ViewAssetUsers
{
public:
    ViewAssetUsers() = delete;

    using Call = void (*)();

    /** Installs the calls made by every processor's constructor and destructor. */
    static void install (Call acquire, Call release) noexcept;

    static void acquire() noexcept;
    static void release() noexcept;
};
} // namespace tulo
