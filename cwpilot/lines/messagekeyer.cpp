#include "cwpilot/lines/messagekeyer.h"

#include <algorithm>

namespace tev::keying {

MessageKeyer::MessageKeyer(MakeClock clock, Lines lines, Finished finished)
    : m_lines(std::move(lines)), m_finished(std::move(finished))
{
    m_thread = std::thread([this, clock = std::move(clock)]() mutable {
        // Made here: the clock raises and lowers the priority of the thread it was made on.
        std::unique_ptr<KeyClock> c = clock();
        CwSender sender(*c);
        sender.setStop(&m_stop);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_keying = false;
                m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
                if (m_quit)
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                m_keying = true;
                m_stop = false;   // an abort before this job was for the ones before it
            }
            const bool keyed = key(job, sender, *c);
            sender.idle();
            if (m_finished)
                m_finished(job.id, keyed);
        }
    });
}

MessageKeyer::~MessageKeyer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_queue.clear();
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool MessageKeyer::enqueue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= kMaxQueued)
            return false;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
    return true;
}

void MessageKeyer::abort()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_stop = true;
}

bool MessageKeyer::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_keying || !m_queue.empty();
}

bool MessageKeyer::key(Job &job, CwSender &sender, KeyClock &clock)
{
    bool going = true;
    if (job.ptt) {
        m_lines.ptt(true);
        going = clock.waitUntil(clock.nowNs() + std::int64_t(job.pttDelayMs) * 1'000'000, m_stop);
    }
    if (going && job.tuneSeconds > 0) {
        m_lines.key(true);
        going = clock.waitUntil(clock.nowNs() + std::int64_t(job.tuneSeconds) * 1'000'000'000, m_stop);
        m_lines.key(false);
    }
    CwTiming &t = job.timing;
    for (auto item = job.items.begin(); going && item != job.items.end(); ++item) {
        switch (item->kind) {
        case cwdaemon::Item::Character: going = sender.sendCharacter(item->character, t, m_lines.key); break;
        case cwdaemon::Item::Faster: t.wpm = std::min(60.0, t.wpm + 2); break;
        case cwdaemon::Item::Slower: t.wpm = std::max(4.0, t.wpm - 2); break;
        case cwdaemon::Item::HalfSpace: going = sender.CW_Wait(t.dot / 2, t.unitMs()); break;
        case cwdaemon::Item::Prosign:
            going = sender.sendPattern(QStringView(cwdaemon::prosign(item->character)->pattern), t, m_lines.key);
            break;
        }
    }
    if (job.ptt)
        m_lines.ptt(false);
    return going;
}

} // namespace tev::keying
