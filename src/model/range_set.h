#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

// A set of disjoint half-open ranges [first, end) of unsigned indices, kept as
// an ordered map from first to end. Ranges are never empty and never touch: a
// range never ends where the next begins (they are merged instead).
template <typename Index>
class range_set : public std::map<Index, Index> {
    using base = std::map<Index, Index>;

public:
    using iterator = typename base::iterator;
    using const_iterator = typename base::const_iterator;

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

    // Classifies index against the ranges. Allocates nothing: the audio
    // thread uses it.
    std::pair<const_iterator, int> internal_find(Index index) const
    {
        const_iterator next = this->upper_bound(index);  // first range starting after index
        if (next == this->begin()) {
            if (next == this->end())
                return {next, kAfterLast};
            return {next, index + 1 == next->first ? kJustBefore : kBeforeFirst};
        }
        const_iterator previous = std::prev(next);
        if (index < previous->second)
            return {previous, kInside};
        const bool atEnd = index == previous->second;
        const bool justBefore = next != this->end() && index + 1 == next->first;
        if (atEnd && justBefore)
            return {next, kOnePointGap};
        if (atEnd)
            return {previous, kAtEnd};
        if (justBefore)
            return {next, kJustBefore};
        return {next, next == this->end() ? kAfterLast : kInGap};
    }

    bool contains(Index index) const { return internal_find(index).second == kInside; }

    // Adds [first, end), merging with every range it overlaps or touches.
    void AddRange(Index first, Index end)
    {
        if (first >= end)
            return;
        iterator it = this->upper_bound(first);
        if (it != this->begin()) {
            iterator previous = std::prev(it);
            if (previous->second >= first) {
                first = previous->first;
                end = std::max(end, previous->second);
                it = previous;
            }
        }
        while (it != this->end() && it->first <= end) {
            end = std::max(end, it->second);
            it = this->erase(it);
        }
        (*this)[first] = end;
    }

    void insert_range(Index first, Index end) { AddRange(first, end); }

    // Removes [first, end) from the ranges, shortening, splitting or deleting
    // the ranges it covers.
    void erase_range(Index first, Index end)
    {
        if (first >= end)
            return;
        iterator it = this->upper_bound(first);
        if (it != this->begin()) {
            iterator previous = std::prev(it);
            if (previous->second > first) {
                const Index previousEnd = previous->second;
                previous->second = first;
                if (previousEnd > end)
                    (*this)[end] = previousEnd;
                if (previous->first == first)
                    this->erase(previous);
            }
        }
        it = this->lower_bound(first);
        while (it != this->end() && it->first < end) {
            const Index rangeEnd = it->second;
            it = this->erase(it);
            if (rangeEnd > end) {
                (*this)[end] = rangeEnd;
                break;
            }
        }
    }
};
