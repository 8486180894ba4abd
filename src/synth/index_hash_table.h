#pragma once

#include <cstdint>
#include <memory>

// A fixed-size open-addressing table from integer keys (partial indices) to
// values, with double hashing: probe c of key k in S slots is
// (k mod S + c * (k mod (S - 1) + 1)) mod S, k taken as |key|. With S prime
// every slot is visited once in S probes.
//
// The slots are allocated by the constructor (main thread); find, insert and
// clear never allocate, so the audio thread may use them. clear costs one
// step per used slot, not per slot. Not thread-safe.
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

        statistics& operator+=(const statistics& other)
        {
            finds += other.finds;
            inserts += other.inserts;
            findProbes += other.findProbes;
            insertProbes += other.insertProbes;
            fullEvents += other.fullEvents;
            return *this;
        }
    };

    explicit index_hash_table(int slots)
        : mSlotCount(slots > 1 ? slots : 2),
          mEntries(new entry[size_t(mSlotCount)]),
          mUsedSlots(new int[size_t(mSlotCount)]),
          mSlotDivisor(mSlotCount),
          mStepDivisor(mSlotCount - 1)
    {
    }

    int SlotCount() const { return mSlotCount; }
    int UsedCount() const { return mUsedCount; }
    const statistics& Statistics() const { return mStatistics; }
    void ResetStatistics() { mStatistics = statistics{}; }

    // The value stored under key, or null.
    Value* find(Key key)
    {
        ++mStatistics.finds;
        ProbeSequence probe(*this, key);
        for (int c = 0; c < mSlotCount; ++c, probe.Next()) {
            ++mStatistics.findProbes;
            entry& slot = mEntries[probe.slot];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
        return nullptr;
    }

    // Asks the cache for the first slot of key's probe sequence, ahead of a
    // find or insert of it.
    void prefetch(Key key) const { __builtin_prefetch(&mEntries[ProbeSequence(*this, key).slot]); }

    // Fills the first free slot of key's probe sequence and returns its value,
    // or null (a table-full event) when every slot is used. Does not look for
    // an existing entry of the key: callers find first.
    Value* insert(Key key, const Value& value)
    {
        ++mStatistics.inserts;
        ProbeSequence probe(*this, key);
        for (int c = 0; c < mSlotCount; ++c, probe.Next()) {
            ++mStatistics.insertProbes;
            entry& slot = mEntries[probe.slot];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                slot.value = value;
                mUsedSlots[mUsedCount++] = int(probe.slot);
                return &slot.value;
            }
        }
        ++mStatistics.fullEvents;
        return nullptr;
    }

    void clear()
    {
        for (int i = 0; i < mUsedCount; ++i)
            mEntries[mUsedSlots[i]].used = false;
        mUsedCount = 0;
    }

    // Slot-by-slot access for walking the used entries.
    const entry& Slot(int i) const { return mEntries[i]; }

private:
    // x mod d by two multiplications instead of a division (Lemire, Kaser
    // and Kurz, "Faster remainder by direct computation", 2019); exact for
    // every 32-bit x and d.
    class Divisor {
    public:
        explicit Divisor(int d) : mD(uint32_t(d > 0 ? d : 1)), mM(~uint64_t(0) / mD + 1) {}
        uint32_t Mod(uint64_t x) const
        {
            if (x > UINT32_MAX)
                return uint32_t(x % mD);
            const uint64_t low = mM * x;
            return uint32_t((static_cast<unsigned __int128>(low) * mD) >> 64);
        }

    private:
        uint32_t mD;
        uint64_t mM;
    };

    // The slots of key's probe sequence, one after the other: adding the
    // step to a slot below S and taking S off once is (start + c * step) mod S.
    struct ProbeSequence {
        ProbeSequence(const index_hash_table& table, Key key)
        {
            const uint64_t k = uint64_t(int64_t(key) < 0 ? -int64_t(key) : int64_t(key));
            slots = uint32_t(table.mSlotCount);
            slot = table.mSlotDivisor.Mod(k);
            step = table.mStepDivisor.Mod(k) + 1;
        }
        void Next()
        {
            slot += step;
            if (slot >= slots)
                slot -= slots;
        }
        uint32_t slots;
        uint32_t slot;
        uint32_t step;
    };

    int mSlotCount;
    std::unique_ptr<entry[]> mEntries;
    std::unique_ptr<int[]> mUsedSlots;  // slots filled since the last clear, in order
    int mUsedCount = 0;
    Divisor mSlotDivisor;
    Divisor mStepDivisor;
    statistics mStatistics;
};
