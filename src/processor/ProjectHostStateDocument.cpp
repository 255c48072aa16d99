#include "processor/ProjectHostStateDocument.h"

#include <algorithm>

namespace tulo
{
ProjectHostStateDocument::ProjectHostStateDocument (project::ProjectDocument& d, std::function<bool()> isRenderingSuspended)
    : document (d),
      renderingSuspended (std::move (isRenderingSuspended))
{
    document.addListener (this);
}

ProjectHostStateDocument::~ProjectHostStateDocument()
{
    jassert (scopes.empty());
    document.removeListener (this);
}

project::LoadResult ProjectHostStateDocument::captureHostState (juce::MemoryBlock& destination, int mode)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A suspended renderer means a long operation holds the project: the host gets the last
    // bytes rather than a snapshot of a project in the middle of changing.
    if (renderingSuspended())
        if (const auto chunk = getCachedChunk())
        {
            destination = *chunk;
            return project::LoadResult::success();
        }

    return document.writeHostState (destination, mode);
}

std::shared_ptr<const juce::MemoryBlock> ProjectHostStateDocument::getCachedChunk() const
{
    return document.getStateCache().currentChunk();
}

void ProjectHostStateDocument::setCachedChunk (std::shared_ptr<const juce::MemoryBlock> chunk)
{
    document.getStateCache().setChunk (std::move (chunk));
}

void ProjectHostStateDocument::beginRestore()
{
    JUCE_ASSERT_MESSAGE_THREAD
    scopes.push_back (std::make_unique<project::ProjectDocument::ApplyScope> (document));
}

void ProjectHostStateDocument::endRestore (const project::LoadResult& result)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! scopes.empty());
    if (scopes.empty())
        return;
    auto& scope = *scopes.back();
    scope.setResult (result);
    if (! result.ok)
        scope.markIncomplete();
    // Closing drops the cached chunk, advances the generation and tells every listener.
    scopes.pop_back();
}

void ProjectHostStateDocument::addListener (HostStateDocument::Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ProjectHostStateDocument::removeListener (HostStateDocument::Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void ProjectHostStateDocument::callListeners (Call&& call)
{
    // A listener may remove itself (or another) while being told.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

void ProjectHostStateDocument::notifyLoadFinished (const project::LoadResult& result)
{
    // Through the document, so that its own listeners hear of the failed load as well.
    document.notifyLoadFinished (result);
}

void ProjectHostStateDocument::loadFinished (const project::LoadResult& result)
{
    callListeners ([&result] (HostStateDocument::Listener& l)
                   { l.loadFinished (result); });
}

void ProjectHostStateDocument::notifyNotice (int code, const juce::String& text)
{
    callListeners ([code, &text] (HostStateDocument::Listener& l)
                   { l.documentNotice (code, text); });
}
} // namespace tulo
