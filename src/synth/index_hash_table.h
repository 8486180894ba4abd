#pragma once

#include <cstdint>
#include <memory>

// A fixed-size open-addressing table from non-negative integer keys (partial
// indices) to values, with double hashing: probe c of key k in S slots is
// (k mod S + c * (k mod (S - 1) + 1)) mod S. With S prime every slot is
// visited once in S probes.
//
// The slots are allocated by the constructor (main thread); find, insert and
// clear never allocate, so the audio thread may use them. Not thread-safe.
template <typename Key, typename Value>
class index_hash_table {
public:
    struct entry {
        bool used = false;
        Key key{};
        Value value{};
    };

    struct statistics {
        int64_t finds = 0;
        int64_t inserts = 0;
        int64_t findProbes = 0;
        int64_t insertProbes = 0;
        int64_t fullEvents = 0;
    };

    explicit index_hash_table(int slots)
        : mSlotCount(slots > 1 ? slots : 2), mEntries(new entry[size_t(mSlotCount)])
    {
    }

    int SlotCount() const { return mSlotCount; }
    const statistics& Statistics() const { return mStatistics; }
    void ResetStatistics() { mStatistics = statistics{}; }

    // The value stored under key, or null.
    Value* find(Key key)
    {
        ++mStatistics.finds;
        for (int c = 0; c < mSlotCount; ++c) {
            ++mStatistics.findProbes;
            entry& slot = mEntries[Probe(key, c)];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
        return nullptr;
    }

    // Fills the first free slot of key's probe sequence and returns its value,
    // or null (a table-full event) when every slot is used. Does not look for
    // an existing entry of the key: callers find first.
    Value* insert(Key key, const Value& value)
    {
        ++mStatistics.inserts;
        for (int c = 0; c < mSlotCount; ++c) {
            ++mStatistics.insertProbes;
            entry& slot = mEntries[Probe(key, c)];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                slot.value = value;
                return &slot.value;
            }
        }
        ++mStatistics.fullEvents;
        return nullptr;
    }

    void clear()
    {
        for (int i = 0; i < mSlotCount; ++i)
            mEntries[i].used = false;
    }

    // Slot-by-slot access for walking the used entries.
    const entry& Slot(int i) const { return mEntries[i]; }

private:
    int Probe(Key key, int c) const
    {
        const uint64_t k = uint64_t(int64_t(key) < 0 ? -int64_t(key) : int64_t(key));
        const uint64_t s = uint64_t(mSlotCount);
        return int((k % s + (uint64_t(c) * (k % (s - 1) + 1)) % s) % s);
    }

    int mSlotCount;
    std::unique_ptr<entry[]> mEntries;
    statistics mStatistics;
};
