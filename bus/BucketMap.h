// A string-keyed map of 17 buckets with a fixed enumeration order: buckets 0
// to 16 in turn, each chain from its head; a new key goes to the head of its
// bucket, so within a bucket the newest key comes first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <tuple>
#include <utility>

template <typename Value>
class BucketMap {
public:
    static constexpr unsigned kBucketCount = 17;
    using Entry = std::pair<const std::string, Value>;
    using Chain = std::list<Entry>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        reference operator*() const { return *m_entry; }
        pointer operator->() const { return &*m_entry; }
        const_iterator& operator++()
        {
            ++m_entry;
            SkipEmptyChains();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_bucket == other.m_bucket && (m_bucket == kBucketCount || m_entry == other.m_entry);
        }

    private:
        friend class BucketMap;
        const_iterator(const std::array<Chain, kBucketCount>* chains, unsigned bucket)
            : m_chains(chains), m_bucket(bucket)
        {
            if (m_bucket < kBucketCount) {
                m_entry = (*m_chains)[m_bucket].begin();
                SkipEmptyChains();
            }
        }
        void SkipEmptyChains()
        {
            while (m_bucket < kBucketCount && m_entry == (*m_chains)[m_bucket].end()) {
                if (++m_bucket < kBucketCount)
                    m_entry = (*m_chains)[m_bucket].begin();
            }
        }

        const std::array<Chain, kBucketCount>* m_chains = nullptr;
        unsigned m_bucket = kBucketCount;
        typename Chain::const_iterator m_entry;
    };

    // h = h * 33 + c over the key's bytes, c signed, in unsigned 32 bits.
    static uint32_t Hash(const std::string& key)
    {
        uint32_t h = 0;
        for (char c : key)
            h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        return h;
    }
    static unsigned BucketOf(const std::string& key) { return Hash(key) % kBucketCount; }

    const Value* Find(const std::string& key) const
    {
        for (const Entry& entry : m_chains[BucketOf(key)])
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    Value* Find(const std::string& key)
    {
        return const_cast<Value*>(static_cast<const BucketMap*>(this)->Find(key));
    }

    // The value of key; a new key is put at the head of its bucket with a
    // default value.
    Value& operator[](const std::string& key)
    {
        if (Value* value = Find(key))
            return *value;
        Chain& chain = m_chains[BucketOf(key)];
        chain.emplace_front(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
        ++m_size;
        return chain.front().second;
    }

    void Clear()
    {
        for (Chain& chain : m_chains)
            chain.clear();
        m_size = 0;
    }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

    const_iterator begin() const { return const_iterator(&m_chains, 0); }
    const_iterator end() const { return const_iterator(&m_chains, kBucketCount); }

private:
    std::array<Chain, kBucketCount> m_chains;
    size_t m_size = 0;
};
