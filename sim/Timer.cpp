#include "sim/Timer.h"

#include <algorithm>

namespace sim {

AgsiTimerHandle TimerQueue::create(AgsiCallback callback) {
    if (!callback) return 0;
    timers_.push_back(Entry{callback});
    return AgsiTimerHandle(timers_.size());
}

bool TimerQueue::set(AgsiTimerHandle handle, uint32_t count, uint64_t now) {
    if (handle < 1 || handle > timers_.size()) return false;
    Entry& t = timers_[handle - 1];
    if (count == AGSI_TIMER_STOP || !t.callback) {
        t.armed = false;
        return count == AGSI_TIMER_STOP;
    }
    t.armed = true;
    t.due = now + std::max<uint64_t>(count, 1);
    t.armOrder = nextArmOrder_++;
    return true;
}

bool TimerQueue::armed(AgsiTimerHandle handle) const {
    return handle >= 1 && handle <= timers_.size() && timers_[handle - 1].armed;
}

std::optional<uint64_t> TimerQueue::dueTime(AgsiTimerHandle handle) const {
    if (!armed(handle)) return std::nullopt;
    return timers_[handle - 1].due;
}

std::optional<TimerQueue::Due> TimerQueue::takeNextDue(uint64_t until) {
    Entry* next = nullptr;
    for (Entry& t : timers_) {
        if (!t.armed || t.due > until) continue;
        if (!next || t.due < next->due || (t.due == next->due && t.armOrder < next->armOrder))
            next = &t;
    }
    if (!next) return std::nullopt;
    next->armed = false;
    return Due{AgsiTimerHandle(next - timers_.data() + 1), next->due, next->callback};
}

void TimerQueue::rebase(uint64_t now) {
    for (Entry& t : timers_)
        if (t.armed) t.due = t.due > now ? t.due - now : 0;
}

}  // namespace sim
