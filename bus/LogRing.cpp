/*
 * Does the less frequent work of the ring: emptying it, storing entries that grow it or carry a
 * run-time text, and rebuilding a full entry from a slot's record.
 */
#include "bus/LogRing.h"

void LogRing::clear()
{
    m_records.clear();
    m_texts.clear();
}

void LogRing::StoreSlowly(size_t slot, const LogEntry& e)
{
    // Slots skipped by the growth get blank records, which read back as default entries.
    if (slot >= m_records.size())
        m_records.resize(slot + 1, Record{nullptr, 0.0, 0.0, 0, 0, LogEntry::Line::None, false, false});
    const bool hasText = HasText(e);
    if (hasText)
        m_texts[slot] = e.text;
    m_records[slot] = RecordOf(e, hasText);
}

LogEntry LogRing::operator[](size_t slot) const
{
    const Record& r = m_records[slot];
    LogEntry e;
    e.icon = r.icon;
    e.channel = r.channel;
    e.timed = r.timed;
    e.format = r.format;
    e.arg = r.arg;
    if (r.hasText)
        e.text = m_texts.at(slot);
    e.time = r.time;
    e.difference = r.difference;
    return e;
}
