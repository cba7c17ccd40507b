/*
 * Latches the first interrupt the platform part delivers and runs the callback once.
 */
#include "InterruptWatcher.h"

#include "InterruptWatcherPlatform.h"

InterruptWatcher::InterruptWatcher(std::function<void()> onInterrupt, BrokenPipe brokenPipe, QObject *parent)
    : QObject(parent), m_onInterrupt(std::move(onInterrupt))
{
    m_platform = std::make_unique<Platform>(*this, brokenPipe == BrokenPipe::Ignored);
}

InterruptWatcher::~InterruptWatcher() = default;

void InterruptWatcher::interrupt()
{
    if (m_interrupted)
        return;
    // Set before the call, so an interrupt arriving during the callback returns early.
    m_interrupted = true;
    if (m_onInterrupt)
        m_onInterrupt();
}
