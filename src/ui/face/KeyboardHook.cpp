#include "ui/face/KeyboardHook.h"

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{
PhysicalKeyHandler& handlerSlot()
{
    static PhysicalKeyHandler handler;
    return handler;
}

// Enter counts twice: the main key and the keypad's.
constexpr std::array<PhysicalKey, 7> hookKeys { PhysicalKey::enter, PhysicalKey::numpadEnter, PhysicalKey::capsLock,
                                                PhysicalKey::leftAlt, PhysicalKey::rightAlt, PhysicalKey::leftShift,
                                                PhysicalKey::rightShift };

/** The server queues the keys' events however long the message thread is busy; this only bounds
    how late a change is handed on when it is not. */
constexpr int readIntervalMs = 10;

std::optional<size_t> hookIndexOf (int x11KeyCode)
{
    const auto key = static_cast<PhysicalKey> (physicalKeyFromNative (x11KeyCode));
    const auto found = std::find (hookKeys.begin(), hookKeys.end(), key);
    return found != hookKeys.end() ? std::optional<size_t> (static_cast<size_t> (found - hookKeys.begin())) : std::nullopt;
}

class HookReader final : private juce::Timer
{
public:
    HookReader()
    {
        takeCurrentStateAsBaseline();
        startTimer (readIntervalMs);
    }

    ~HookReader() override
    {
        stopTimer();
        keyboardStateSource().stopKeyChanges();
    }

    /** Keys held now count as neither pressed nor reported: a key held when the hook starts or
        changes hands produces nothing until it is pressed again. */
    void takeCurrentStateAsBaseline()
    {
        auto& source = keyboardStateSource();
        // Presses made before now are not the new owner's.
        changes.clear();
        source.takeKeyChanges (changes);
        changes.clear();
        x11keyboard::Keymap keys {};
        const bool read = source.readKeymap (keys);
        for (size_t i = 0; i < hookKeys.size(); ++i)
        {
            down[i] = read && KeyboardStateSource::isKeyCodeDown (keys, nativeKeyCodeForPhysicalKey (keyNumber (hookKeys[i])));
            reported[i] = false;
        }
    }

    /** Lets the owner that is giving up the hook release what it saw go down. */
    void releaseReportedTo (const PhysicalKeyHandler& handler)
    {
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (std::exchange (reported[i], false) && handler != nullptr)
                handler (keyNumber (hookKeys[i]), false);
    }

    void readChanges()
    {
        auto& source = keyboardStateSource();
        changes.clear();
        if (! source.takeKeyChanges (changes))
            return;

        for (const auto& change : changes)
        {
            const auto index = hookIndexOf (change.keyCode);
            if (! index)
                continue;
            const auto i = *index;
            if (! change.focused)
            {
                // Keys typed into another program are not ours; one held when the focus left
                // lets go of its control.
                releaseEveryReported();
                down[i] = change.isDown;
            }
            else if (change.isDown)
            {
                // A press of a key already down is its repeat.
                if (std::exchange (down[i], true))
                    continue;
                if (i == capsIndex)
                    capsLockBefore = change.capsLockedBefore;
                post (i, true);
            }
            else
            {
                down[i] = false;
                if (reported[i])
                    post (i, false);
            }
        }

        // A focus lost with no key changing since; the server is asked only while it matters.
        if (std::find (reported.begin(), reported.end(), true) != reported.end() && ! source.hasKeyboardFocus())
            releaseEveryReported();
    }

    std::optional<bool> capsLockBefore;

private:
    void releaseEveryReported()
    {
        for (size_t i = 0; i < hookKeys.size(); ++i)
            if (reported[i])
                post (i, false);
    }

    void post (size_t index, bool isDown)
    {
        reported[index] = isDown;
        (new PhysicalKeyMessage (keyNumber (hookKeys[index]), isDown))->post();
    }

    void timerCallback() override { readChanges(); }

    static constexpr size_t capsIndex = 2;
    static_assert (hookKeys[capsIndex] == PhysicalKey::capsLock);

    /** Down as the server's events last said; reported: down as the owner was told. */
    std::array<bool, hookKeys.size()> down {};
    std::array<bool, hookKeys.size()> reported {};
    std::vector<x11keyboard::KeyChange> changes;
};

struct HookOwner
{
    const void* owner;
    PhysicalKeyHandler handler;
};

/** Oldest first; the last one holds the hook. */
std::vector<HookOwner>& hookOwners()
{
    static std::vector<HookOwner> owners;
    return owners;
}

std::unique_ptr<HookReader>& hookReader()
{
    static std::unique_ptr<HookReader> reader;
    return reader;
}
} // namespace

void GlobalUiHook::install (PhysicalKeyHandler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlerSlot() = std::move (handler);
}

void GlobalUiHook::clear()
{
    JUCE_ASSERT_MESSAGE_THREAD
    handlerSlot() = nullptr;
}

bool GlobalUiHook::isInstalled() { return handlerSlot() != nullptr; }

void GlobalUiHook::deliver (int key, bool isDown)
{
    // A copy: the handler may close its editor, which replaces the slot while it runs.
    if (auto handler = handlerSlot())
        handler (key, isDown);
}

PhysicalKeyMessage::PhysicalKeyMessage (int k, bool down) : key (k), isDown (down) {}

void PhysicalKeyMessage::messageCallback() { GlobalUiHook::deliver (key, isDown); }

void installKeyboardHook (const void* owner, PhysicalKeyHandler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& owners = hookOwners();
    if (auto& reader = hookReader(); reader != nullptr && ! owners.empty())
        reader->releaseReportedTo (owners.back().handler);

    owners.erase (std::remove_if (owners.begin(), owners.end(), [owner] (const HookOwner& o)
                                  { return o.owner == owner; }),
                  owners.end());

    owners.push_back ({ owner, handler });
    GlobalUiHook::install (std::move (handler));

    if (hookReader() == nullptr)
        hookReader() = std::make_unique<HookReader>();
    else
        hookReader()->takeCurrentStateAsBaseline();
}

void removeKeyboardHook (const void* owner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& owners = hookOwners();
    const auto found =
        std::find_if (owners.begin(), owners.end(), [owner] (const HookOwner& o)
                      { return o.owner == owner; });
    if (found == owners.end())
        return;

    const bool heldTheHook = std::next (found) == owners.end();
    owners.erase (found);
    if (! heldTheHook)
        return;

    if (owners.empty())
    {
        hookReader().reset();
        GlobalUiHook::clear();
        return;
    }

    // The keys the closing owner saw go down are its own; the next owner starts afresh.
    GlobalUiHook::install (owners.back().handler);
    hookReader()->takeCurrentStateAsBaseline();
}

void keyboardHookProc()
{
    if (auto& reader = hookReader())
        reader->readChanges();
}

std::optional<bool> capsLockBeforeLastPress()
{
    auto& reader = hookReader();
    return reader != nullptr ? reader->capsLockBefore : std::nullopt;
}

bool isKeyboardHookInstalled() { return hookReader() != nullptr; }
