/*
 * Keeps host timers in two structures that must agree: timers_, indexed by handle - 1 and never
 * shrunk so that handles stay valid, and order_, which holds one key for each armed timer. set and
 * takeNextDue go through disarm, so an old key is gone before a timer gets a new one.
 */
#include "sim/Timer.h"

#include <algorithm>

namespace sim {

AgsiTimerHandle TimerQueue::create(AgsiCallback callback) {
    if (!callback) return 0;
    timers_.push_back(Entry{callback});
    return AgsiTimerHandle(timers_.size());
}

void TimerQueue::disarm(AgsiTimerHandle handle) {
    Entry& t = timers_[handle - 1];
    // The key is rebuilt from due and armOrder, so this must run before either changes, or the old
    // key would stay in order_.
    if (t.armed) order_.erase(keyOf(t, handle));
    t.armed = false;
}

bool TimerQueue::set(AgsiTimerHandle handle, uint32_t count, uint64_t now) {
    if (handle < 1 || handle > timers_.size()) return false;
    disarm(handle);
    Entry& t = timers_[handle - 1];
    // Stopping succeeds even after dropCallbacks has cleared the callback; arming such a timer
    // fails.
    if (count == AGSI_TIMER_STOP || !t.callback) return count == AGSI_TIMER_STOP;
    t.armed = true;
    t.due = now + std::max<uint64_t>(count, 1);
    t.armOrder = nextArmOrder_++;
    order_.insert(keyOf(t, handle));
    return true;
}

bool TimerQueue::armed(AgsiTimerHandle handle) const {
    return handle >= 1 && handle <= timers_.size() && timers_[handle - 1].armed;
}

std::optional<uint64_t> TimerQueue::dueTime(AgsiTimerHandle handle) const {
    if (!armed(handle)) return std::nullopt;
    return timers_[handle - 1].due;
}

std::optional<uint64_t> TimerQueue::nextDue() const {
    if (order_.empty()) return std::nullopt;
    return std::get<0>(*order_.begin());
}

std::optional<TimerQueue::Due> TimerQueue::takeNextDue(uint64_t until) {
    if (order_.empty() || std::get<0>(*order_.begin()) > until) return std::nullopt;
    const AgsiTimerHandle handle = std::get<2>(*order_.begin());
    Entry& t = timers_[handle - 1];
    // Disarming leaves due and callback in the entry, so both can still be returned.
    disarm(handle);
    return Due{handle, t.due, t.callback};
}

void TimerQueue::rebase(uint64_t now) {
    order_.clear();
    for (size_t i = 0; i < timers_.size(); ++i) {
        Entry& t = timers_[i];
        if (!t.armed) continue;
        // With now at 100, a timer due at 130 moves to 30 and an overdue one to 0.
        t.due = t.due > now ? t.due - now : 0;
        order_.insert(keyOf(t, AgsiTimerHandle(i + 1)));
    }
}

}  // namespace sim
