#pragma once
// MessageKeyer — Responsibilities: keys whole messages from other programs
// (cwdaemon requests) on a thread of its own, one after the other, so that
// the keyer's window stays free for the host and for an abort that stops a
// message in the middle of a character. PTT goes on before a message (and
// waits its delay) when the message asks for it, and off after it.
// Collaborations: CwSender on a clock made on the keying thread; the key and
// PTT lines are functions called on that thread (the owner serialises them
// with its own use of the lines); finished() is called on that thread too.
#include "cwpilot/keying/cwdaemon.h"
#include "cwpilot/lines/cwsender.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tev::keying {

class MessageKeyer {
public:
    struct Job {
        std::vector<cwdaemon::Item> items;
        CwTiming timing;
        int tuneSeconds = 0;   // key down this long before the items
        int pttDelayMs = 0;
        bool ptt = false;      // PTT on around the job
        quint64 id = 0;
    };
    struct Lines {
        std::function<void(bool down)> key;
        std::function<void(bool on)> ptt;
    };
    using MakeClock = std::function<std::unique_ptr<KeyClock>()>;
    using Finished = std::function<void(quint64 id, bool keyed)>;   // keyed: not aborted

    static constexpr std::size_t kMaxQueued = 64;   // more is dropped: the sender is flooding us

    MessageKeyer(MakeClock clock, Lines lines, Finished finished);
    ~MessageKeyer();   // aborts what is keyed and waits for the thread

    bool enqueue(Job job);   // false when the queue is full
    // The job being keyed stops at once (key up, its PTT off); the queue empties.
    void abort();
    bool busy() const;

private:
    void run();
    bool key(Job &job, CwSender &sender, KeyClock &clock);

    const Lines m_lines;
    const Finished m_finished;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_quit = false, m_keying = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tev::keying
