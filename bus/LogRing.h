// The log ring of a device window: one compact record per stored entry, under
// half an entry's size, as the decoder stores one at every bus edge of
// every device. A chip model's run-time text is rare and kept beside the
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bus/LogEntry.h"

class LogRing {
public:
    size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    void clear();

    // Stores the entry in the slot; the ring grows up to the slot first.
    // The old record is not read: with every device storing an entry at
    // every bus edge, the rings outgrow the cache.
    void Store(size_t slot, const LogEntry& e) {
        if (slot < m_records.size() && !HasText(e)) {
            m_records[slot] = RecordOf(e, false);
            PrefetchAhead(&m_records[slot]);
        } else {
            StoreSlowly(slot, e);
        }
    }
    // The entry stored in the slot (below size()).
    LogEntry operator[](size_t slot) const;

private:
    struct Record {
        const char* format;  // as LogEntry::format
        double time;
        double difference;
        int32_t arg;
        uint8_t icon;
        LogEntry::Line channel;
        bool timed;
        bool hasText;  // the slot's text is in m_texts
    };
    static bool HasText(const LogEntry& e) { return e.format == nullptr && !e.text.empty(); }
    static Record RecordOf(const LogEntry& e, bool hasText) {
        return Record{e.format, e.time, e.difference, e.arg, static_cast<uint8_t>(e.icon), e.channel, e.timed, hasText};
    }
    void StoreSlowly(size_t slot, const LogEntry& e);
    // Asks for the cache line two lines on, which this ring's next entries
    // fill: the stores then need not wait for memory. A prefetch never faults.
    static void PrefetchAhead(const Record* r) {
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(r) + 128), 1);
    }

    std::vector<Record> m_records;
    // The run-time text last stored in a slot; it counts only while the
    // slot's record says so, and is replaced by the slot's next text.
    std::unordered_map<size_t, std::string> m_texts;
};
