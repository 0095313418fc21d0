// Host timers: created unarmed, armed for a number of states from now, run in
// order of due time and then of arming. The armed timers are kept ordered, so
// the next one is found without a scan.
#pragma once

#include "agsi/agsi.h"

#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace sim {

class TimerQueue {
public:
    // A new unarmed timer; handles start at 1. 0 for a null callback.
    AgsiTimerHandle create(AgsiCallback callback);
    // Arms the timer for `count` states after `now` (at least one state, so a
    // callback that re-arms with 0 cannot run forever within one state);
    // AGSI_TIMER_STOP disarms it. False for an unknown handle.
    bool set(AgsiTimerHandle handle, uint32_t count, uint64_t now);
    bool armed(AgsiTimerHandle handle) const;
    std::optional<uint64_t> dueTime(AgsiTimerHandle handle) const;
    // The due time of the first armed timer.
    std::optional<uint64_t> nextDue() const;

    struct Due {
        AgsiTimerHandle handle;
        uint64_t due;
        AgsiCallback callback;
    };
    // Disarms and gives the first timer due at or before `until`, if any.
    std::optional<Due> takeNextDue(uint64_t until);
    // Keeps remaining delays when the state counter jumps back to 0.
    void rebase(uint64_t now);
    // Forgets the callbacks that `drop` selects (their handles stay unarmed).
    template <typename Pred> void dropCallbacks(Pred drop) {
        for (size_t i = 0; i < timers_.size(); ++i)
            if (timers_[i].callback && drop(timers_[i].callback)) {
                disarm(AgsiTimerHandle(i + 1));
                timers_[i].callback = nullptr;
            }
    }

private:
    struct Entry {
        AgsiCallback callback = nullptr;
        bool armed = false;
        uint64_t due = 0;
        uint64_t armOrder = 0;
    };
    using Key = std::tuple<uint64_t, uint64_t, AgsiTimerHandle>;   // due, arm order, handle
    static Key keyOf(const Entry& t, AgsiTimerHandle handle) { return {t.due, t.armOrder, handle}; }
    void disarm(AgsiTimerHandle handle);

    std::vector<Entry> timers_;
    std::set<Key> order_;   // the armed timers, first due first
    uint64_t nextArmOrder_ = 0;
};

}  // namespace sim
