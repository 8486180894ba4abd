#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

// A set of disjoint half-open ranges [first, end) of unsigned indices, in
// ascending order. Ranges are never empty and never touch: a range never ends
// where the next begins (they are merged instead).
//
// Every partial carries one, and most partials of a large set have no
// selection or a single selected run: so an empty set allocates nothing, one
// range is kept inline, and only two or more go to a block of their own.
template <typename Index>
class range_set {
public:
    using value_type = std::pair<Index, Index>;
    using const_iterator = const value_type*;
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using size_type = size_t;

    // How internal_find places an index relative to the ranges; the iterator
    // returned with it is given in each comment.
    enum find_code {
        kInside = 0,        // first <= index < end: that range
        kJustBefore = 1,    // index + 1 == first, not at the end of the previous: that range
        kAtEnd = 2,         // index == end, not just before the next: that range
        kOnePointGap = 3,   // index == end of one range and index + 1 == first of the next: the next
        kBeforeFirst = 4,   // before the first range, touching nothing: the first
        kAfterLast = 5,     // after the last range touching nothing, or no ranges: end()
        kInGap = 6,         // between two ranges touching neither: the next
    };

    range_set() noexcept {}
    range_set(const range_set& other) { CopyFrom(other); }
    range_set(range_set&& other) noexcept { TakeFrom(other); }
    range_set& operator=(const range_set& other)
    {
        if (this != &other) {
            range_set copy(other);
            clear();
            TakeFrom(copy);
        }
        return *this;
    }
    range_set& operator=(range_set&& other) noexcept
    {
        if (this != &other) {
            clear();
            TakeFrom(other);
        }
        return *this;
    }
    ~range_set() { clear(); }

    const_iterator begin() const { return OnHeap() ? mMany : &mOne; }
    const_iterator end() const { return begin() + mCount; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_type size() const { return mCount; }
    bool empty() const { return mCount == 0; }

    void clear() noexcept
    {
        if (OnHeap())
            delete[] mMany;
        SetOne(value_type());
        mCount = 0;
        mCapacity = 0;
    }

    // Classifies index against the ranges. Allocates nothing: the audio
    // thread uses it.
    std::pair<const_iterator, int> internal_find(Index index) const
    {
        const_iterator next = upper_bound(index);  // first range starting after index
        if (next == begin()) {
            if (next == end())
                return {next, kAfterLast};
            return {next, index + 1 == next->first ? kJustBefore : kBeforeFirst};
        }
        const_iterator previous = std::prev(next);
        if (index < previous->second)
            return {previous, kInside};
        const bool atEnd = index == previous->second;
        const bool justBefore = next != end() && index + 1 == next->first;
        if (atEnd && justBefore)
            return {next, kOnePointGap};
        if (atEnd)
            return {previous, kAtEnd};
        if (justBefore)
            return {next, kJustBefore};
        return {next, next == end() ? kAfterLast : kInGap};
    }

    // The first range that starts after index.
    const_iterator upper_bound(Index index) const
    {
        return std::upper_bound(begin(), end(), index,
                                [](Index i, const value_type& range) { return i < range.first; });
    }

    bool contains(Index index) const { return internal_find(index).second == kInside; }

    // Adds [first, end), merging with every range it overlaps or touches.
    void AddRange(Index first, Index end)
    {
        if (first >= end)
            return;
        size_t from = size_t(upper_bound(first) - begin());
        if (from > 0 && Data()[from - 1].second >= first)
            --from;
        size_t to = from;  // ranges [from, to) merge with the new one
        while (to < mCount && Data()[to].first <= end)
            ++to;
        if (to > from) {
            first = std::min(first, Data()[from].first);
            end = std::max(end, Data()[to - 1].second);
        }
        Replace(from, to, value_type(first, end), 1);
    }

    void insert_range(Index first, Index end) { AddRange(first, end); }

    // Adds [first, end) when it lies after every range (the ranges of a
    // partial are met in order); anywhere else it is merged in.
    void emplace_hint(const_iterator, Index first, Index end)
    {
        if (first >= end)
            return;
        if (mCount > 0 && Data()[mCount - 1].second >= first)
            AddRange(first, end);
        else
            Replace(mCount, mCount, value_type(first, end), 1);
    }

    template <typename It>
    void assign(It first, It last)
    {
        clear();
        for (; first != last; ++first)
            AddRange(first->first, first->second);
    }

    // Removes [first, end) from the ranges, shortening, splitting or deleting
    // the ranges it covers.
    void erase_range(Index first, Index end)
    {
        if (first >= end)
            return;
        size_t from = size_t(upper_bound(first) - begin());
        if (from > 0 && Data()[from - 1].second > first)
            --from;
        size_t to = from;  // ranges [from, to) overlap [first, end)
        while (to < mCount && Data()[to].first < end)
            ++to;
        if (to == from)
            return;
        value_type kept[2];
        size_t keptCount = 0;
        if (Data()[from].first < first)
            kept[keptCount++] = value_type(Data()[from].first, first);
        if (Data()[to - 1].second > end)
            kept[keptCount++] = value_type(end, Data()[to - 1].second);
        ReplaceMany(from, to, kept, keptCount);
    }

    friend bool operator==(const range_set& a, const range_set& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const range_set& a, const range_set& b) { return !(a == b); }

private:
    // mCapacity 0: at most one range, inline in mOne; otherwise mMany holds
    // mCapacity ranges.
    union {
        value_type mOne{};
        value_type* mMany;
    };
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;

    bool OnHeap() const { return mCapacity != 0; }
    // Makes the inline range the union's member in use.
    void SetOne(const value_type& range) noexcept { new (&mOne) value_type(range); }
    value_type* Data() { return OnHeap() ? mMany : &mOne; }
    const value_type* Data() const { return begin(); }

    void Replace(size_t from, size_t to, const value_type& range, size_t n) { ReplaceMany(from, to, &range, n); }

    // Puts the n given ranges in place of ranges [from, to).
    void ReplaceMany(size_t from, size_t to, const value_type* ranges, size_t n)
    {
        const size_t count = mCount - (to - from) + n;
        if (count > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        value_type* old = Data();
        if (count <= 1) {
            const value_type only = n == 1 ? ranges[0] : count == 1 ? (from == 0 ? old[to] : old[0]) : value_type();
            clear();
            SetOne(only);
            mCount = uint32_t(count);
            return;
        }
        if (count > mCapacity || (OnHeap() && count < mCapacity / 4)) {
            const size_t capacity = count > mCapacity ? std::max<size_t>(count, 2 * size_t(mCapacity)) : count;
            value_type* block = new value_type[capacity];
            std::copy(old, old + from, block);
            std::copy(ranges, ranges + n, block + from);
            std::copy(old + to, old + mCount, block + from + n);
            clear();
            mMany = block;
            mCapacity = uint32_t(std::min<size_t>(capacity, std::numeric_limits<uint32_t>::max()));
            mCount = uint32_t(count);
            return;
        }
        if (n < to - from)
            std::move(old + to, old + mCount, old + from + n);
        else if (n > to - from)
            std::move_backward(old + to, old + mCount, old + count);
        std::copy(ranges, ranges + n, old + from);
        mCount = uint32_t(count);
    }

    void CopyFrom(const range_set& other)
    {
        if (other.mCount <= 1) {
            SetOne(*other.begin());
            mCount = other.mCount;
            return;
        }
        mMany = new value_type[other.mCount];
        std::copy(other.begin(), other.end(), mMany);
        mCapacity = other.mCount;
        mCount = other.mCount;
    }

    void TakeFrom(range_set& other) noexcept
    {
        if (other.OnHeap())
            mMany = other.mMany;
        else
            SetOne(other.mOne);
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        other.SetOne(value_type());
        other.mCount = 0;
        other.mCapacity = 0;
    }
};
