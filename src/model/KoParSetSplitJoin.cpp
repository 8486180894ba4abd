/*
 * Cuts each targeted partial that sounds at a marker time into two pieces, and joins two or more
 * selected partials that do not overlap in time into one. Split narrows the targets, records them,
 * then under the set's lock lets SplitAt shorten each partial in place and appends the second
 * piece as a new partial. Join sorts the selected partials by start time, builds one new partial
 * from them with AppendJoined, and puts it in place of the lowest-indexed one while the others are
 * removed. Both commands record undo state before their change and redo state after it, inside one
 * recording.
 */
#include "model/KoParSetCommands.h"

#include "model/KoCommandRecording.h"
#include "model/KoParSetEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

// Split and Join: the commands that cut partials into pieces and put pieces
// back together.

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// The phase wrapped into (-pi, pi], radians.
float WrapPhase(double phase)
{
    // Subtracts the whole number of turns that brings the phase into (-pi, pi]: 4 rad gives
    // ceil(0.137) = 1 and 4 - 2pi = -2.283; pi gives ceil(0) = 0 and stays pi, while -pi gives
    // ceil(-1) = -1 and becomes pi.
    return float(phase - kTwoPi * std::ceil((phase - kPi) / kTwoPi));
}

// The ranges of `selection` inside [from, to), moved by `shift` points.
void AddShiftedRanges(Ko_ParSelection& into, const Ko_ParSelection& selection, uint32_t from, uint32_t to,
                      int64_t shift)
{
    // Ranges are half-open [first, end); each is clipped to [from, to) and dropped if nothing is
    // left, so with from 5, to 10 and shift -4 the range [3, 7) becomes [1, 3).
    for (const auto& [first, end] : selection) {
        const uint32_t a = std::max(first, from);
        const uint32_t b = std::min(end, to);
        if (a < b)
            into.AddRange(uint32_t(int64_t(a) + shift), uint32_t(int64_t(b) + shift));
    }
}

bool SoundsAt(const Ko_Par& partial, float time)
{
    // True only with two or more points and `time` strictly between the first and last point
    // times, so a marker on an end point splits nothing.
    return partial.PointCount() >= 2 && partial.Time(0) < time && time < partial.Time(partial.PointCount() - 1);
}

// Cuts `partial` at `time`, which lies strictly inside it, and returns the
// second piece; the partial keeps the first.
std::unique_ptr<Ko_Par> SplitAt(Ko_Par& partial, float time)
{
    const int32_t n = partial.PointCount();
    const int32_t width = partial.dataTypeCount;
    int32_t k = 0;
    // When `exact`, point k lies at `time` and becomes the cut; otherwise the code below takes k
    // as the first point after `time` and interpolates the cut from points k - 1 and k.
    const bool exact = partial.FindElemIndex(time, kParTime, &k);

    // The point both pieces end and start with; points [0, k) stay before
    // it and [rest, n) follow it.
    std::vector<float> cut(partial.Row(k), partial.Row(k) + width);
    // With an exact hit the cut is point k itself, so the tail resumes after it; otherwise point k
    // is still ahead of the cut and the tail keeps it. With n = 10 and k = 4 the head gets 5
    // points either way, the tail 6 when exact and 7 when not.
    const int32_t rest = exact ? k + 1 : k;
    bool cutSelected = partial.selection.contains(uint32_t(k));
    if (!exact) {
        const float* p = partial.Row(k - 1);
        const float* q = partial.Row(k);
        // Weight of point k: p at 1.0 s, q at 1.5 s and `time` 1.2 s give w = 0.4.
        const double w = (double(time) - p[kParTime]) / (double(q[kParTime]) - p[kParTime]);
        cut[kParTime] = time;
        // Columns from index 1 on are interpolated linearly with w; the time was set to the marker
        // just above.
        for (int32_t j = 1; j < width; ++j)
            cut[size_t(j)] = float(p[j] + w * (double(q[j]) - p[j]));
        // Linear interpolation of a wrapped phase does not follow the oscillation, so the phase is
        // advanced from p by 2 pi times the mean of the two frequencies times the elapsed time,
        // then wrapped: 100 Hz and 110 Hz over 0.2 s add 21 turns.
        if (width > kParPhase) {
            const double meanFrequency = 0.5 * (double(p[kParFrequency]) + cut[kParFrequency]);
            cut[kParPhase] = WrapPhase(p[kParPhase] + kTwoPi * meanFrequency * (double(time) - p[kParTime]));
        }
        // An interpolated cut counts as selected only when the points on both sides of it are.
        cutSelected = cutSelected && partial.selection.contains(uint32_t(k - 1));
    }

    // The tail holds the cut followed by points [rest, n), which is exactly its reserved count 1 +
    // n - rest.
    auto tail = std::make_unique<Ko_Par>(width, 1 + n - rest);
    tail->AppendElem(cut.data(), width);
    tail->AddElems(partial.Row(rest), width, n - rest, 1);
    if (cutSelected)
        tail->selection.AddRange(0, 1);
    // Shifting by 1 - rest moves source point `rest` to tail index 1, right after the cut.
    AddShiftedRanges(tail->selection, partial.selection, uint32_t(rest), uint32_t(n), 1 - int64_t(rest));
    tail->UpdateStats();

    // The head's selection is built before the partial is truncated: ranges below k unshifted,
    // plus the cut at index k.
    Ko_ParSelection head;
    AddShiftedRanges(head, partial.selection, 0, uint32_t(k), 0);
    if (cutSelected)
        head.AddRange(uint32_t(k), uint32_t(k) + 1);
    // Truncating at k and appending the cut makes both pieces share the cut point, so they meet
    // without a gap.
    partial.RemoveElems(k, n - k);
    partial.AppendElem(cut.data(), width);
    partial.selection = std::move(head);
    partial.UpdateStats();
    return tail;
}

// Appends the points of `source` to `joined`, converting widths; a first
// point at the joined track's last instant is dropped. The selected points
// stay selected.
void AppendJoined(Ko_Par& joined, const Ko_Par& source, std::vector<float>& row)
{
    const int32_t n = source.PointCount();
    const int32_t width = joined.dataTypeCount;
    const int32_t copied = std::min(width, source.dataTypeCount);
    // Drops the source's first point when the track is not empty and that point does not come
    // after the track's last one; with overlaps refused, this is a piece starting at the very
    // instant the previous one ends.
    const int32_t from = joined.PointCount() > 0 && n > 0
                                 && source.Time(0) <= joined.Time(joined.PointCount() - 1)
                             ? 1
                             : 0;
    // Source index `from` lands at the track's current end, so selection ranges move by the
    // track's count minus `from`.
    const int64_t shift = int64_t(joined.PointCount()) - from;
    if (width == source.dataTypeCount) {
        joined.AddElems(source.Row(from), width, n - from, joined.PointCount());
    } else {
        // The scratch row is zeroed once and only its first `copied` columns are overwritten, so
        // columns the source lacks stay 0 and columns beyond the joined width are dropped.
        std::fill(row.begin(), row.end(), 0.0f);
        for (int32_t i = from; i < n; ++i) {
            std::copy(source.Row(i), source.Row(i) + copied, row.begin());
            joined.AppendElem(row.data(), width);
        }
    }
    AddShiftedRanges(joined.selection, source.selection, uint32_t(from), uint32_t(n), shift);
}

}

KoEditResult KoSplitPartialsAt(Ko_ParSet& set, KoUndoManager& undo, float time)
{
    bool all = true;
    // Targets reports through `all` whether it gave every partial or only the selected ones; the
    // list is then narrowed to partials sounding at `time`, and the refusal wording follows `all`.
    std::vector<int32_t> split = KoCommandRecording::Targets(set, all);
    split.erase(std::remove_if(split.begin(), split.end(),
                               [&](int32_t i) { return !SoundsAt(*set.Partial(i), time); }),
                split.end());
    if (split.empty()) {
        return KoEditResult::Refused(all ? "No partial sounds at the marker, so there is nothing to split."
                                         : "No selected partial sounds at the marker, so there is nothing to split.");
    }

    // The selection is recorded around the change only when selected partials are acted on; the
    // split partials are recorded before the change for undo and after it for redo.
    KoCommandRecording::Recording recording(undo);
    if (!all)
        undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    KoCommandRecording::RecordPartials(undo, set, split, KoUndoManager::kUndoList);
    {
        smLocker locker(set.accessLock);
        // Tails go at the end of the set, so the indices in `split` stay valid while the loop
        // runs; each tail's ownership passes to AppendRecorded.
        for (const int32_t i : split)
            KoCommandRecording::AppendRecorded(undo, set, SplitAt(*set.Partial(i), time).release());
        // Time span and selection bounds are refreshed under the lock, before the redo state is
        // taken.
        set.UpdateTimeSet();
        KoEdit::UpdateSelectionBounds(set);
    }
    KoCommandRecording::RecordPartials(undo, set, split, KoUndoManager::kRedoList);
    if (!all)
        undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}

KoEditResult KoJoinPartials(Ko_ParSet& set, KoUndoManager& undo)
{
    if (!set.hasSelection)
        return KoEditResult::Refused("Select the partials to join first.");
    // Join acts only on a selection, so `all` starts false; two or more targets are needed.
    bool all = false;
    std::vector<int32_t> order = KoCommandRecording::Targets(set, all);
    if (order.size() < 2)
        return KoEditResult::Refused("Select two or more partials to join.");

    // Sorted by start time from copied spans: sorting through the partial
    // pointers would miss the cache on every comparison.
    struct Span {
        float start, end;
        int32_t index;
    };
    std::vector<Span> spans;
    spans.reserve(order.size());
    for (const int32_t i : order) {
        const Ko_Par& partial = *set.Partial(i);
        spans.push_back({partial.Time(0), partial.Time(partial.PointCount() - 1), i});
    }
    // Equal starts fall back to end and then index, a total order, so the sorted order is the same
    // on every run.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return std::tie(a.start, a.end, a.index) < std::tie(b.start, b.end, b.index);
    });
    for (size_t k = 1; k < spans.size(); ++k) {
        const Span& earlier = spans[k - 1];
        const Span& later = spans[k];
        // Neighbouring spans may touch, a start equal to the previous end, but not overlap.
        if (later.start < earlier.end) {
            char reason[200];
            std::snprintf(reason, sizeof reason,
                          "Partials that overlap in time cannot be joined: partial %d (%.3f to %.3f s) "
                          "overlaps partial %d (%.3f to %.3f s).",
                          earlier.index, double(earlier.start), double(earlier.end), later.index,
                          double(later.start), double(later.end));
            return KoEditResult::Refused(reason);
        }
        // `order` is rewritten in place into time order as the check goes; its first slot is
        // filled after the loop.
        order[k] = later.index;
    }
    order[0] = spans[0].index;

    // The joined partial takes the lowest index of the group, so removing the other, higher rows
    // never moves it; that partial's width sets the joined width.
    const int32_t kept = *std::min_element(order.begin(), order.end());
    int64_t points = 0;
    for (const int32_t i : order)
        points += set.Partial(i)->PointCount();
    const int32_t width = set.Partial(kept)->dataTypeCount;
    // Reserves the sum of all point counts, clamped to the int32_t range.
    auto joined = std::make_unique<Ko_Par>(width, int32_t(std::min<int64_t>(points, INT32_MAX)));
    std::vector<float> row(static_cast<size_t>(width));
    // Pieces are appended in time order, all through the same scratch row.
    for (const int32_t i : order)
        AppendJoined(*joined, *set.Partial(i), row);
    joined->UpdateStats();

    std::vector<int32_t> removed;
    for (const int32_t i : order) {
        if (i != kept)
            removed.push_back(i);
    }
    // Ascending for the recordings and RemoveRows below.
    std::sort(removed.begin(), removed.end());

    KoCommandRecording::Recording recording(undo);
    // Undo state is recorded before any change: the selection, the kept partial as it stands, and
    // the rows about to go.
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    undo.DoRecordEditPartial(set, kept, KoUndoManager::kUndoList);
    // Undo puts them back at their indices, redo removes them, each in one
    // pass over the list.
    undo.DoRecordInsertPartials(set, removed, KoUndoManager::kUndoList);
    undo.DoRecordRemovePartialsAt(set, removed, KoUndoManager::kRedoList);

    {
        smLocker locker(set.accessLock);
        // The removed partials are deleted and their rows closed up; the old partial at `kept` is
        // then deleted, replaced by the joined one and reported as an edit of that row.
        for (const int32_t i : removed)
            delete set.Partial(i);
        set.RemoveRows(removed);
        delete set.data[kept];
        set.data[kept] = joined.release();
        set.changes.Edited(kept);
        set.UpdateTimeSet();
        KoEdit::UpdateSelectionBounds(set);
    }
    // Redo state is taken after the change, from the joined partial and the new selection.
    undo.DoRecordEditPartial(set, kept, KoUndoManager::kRedoList);
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}
