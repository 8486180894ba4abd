/*
 * Builds a morphed partial set from two sets, and moves a result into an existing set. KoMorph
 * checks the amounts, picks the time span and has KoMatchPartials pair the partials. For each pair
 * or lone partial, MorphPartials walks the merged breakpoint times of both sides: Amount gives the
 * weight at each time, a Cursor per side interpolates that side's values there, and MorphPoint
 * blends them into one breakpoint. Cursors only move forward, so the times asked of them must
 * grow, which the merged walk ensures. KoReplacePartials swaps a result into a set under that
 * set's lock.
 */
#include "timbre/KoMorph.h"

#include "model/KoEditLimits.h"
#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Added before taking logs so a silent side still has a finite log, and taken off again after exp,
// so two silent sides give 0 up to rounding.
constexpr double kAmplitudeOffset = 1e-5;

// The morph amount, 0 to 1, at a time.
class Amount {
public:
    Amount(double spanStart, double spanEnd, float startPercent, float endPercent)
        : mStart(spanStart), mEnd(spanEnd), mFrom(startPercent / 100.0), mTo(endPercent / 100.0)
    {
    }

    double At(double t) const
    {
        // With equal amounts, or an empty or reversed span, there is no ramp: a step at mEnd, so
        // 20 % to 80 % over [1, 1] gives 0.2 at t = 0.5 and 0.8 at t = 1.
        if (mFrom == mTo || !(mEnd > mStart))
            return t < mEnd ? mFrom : mTo;
        // Held at mFrom before the span and at mTo after it; over span 2 to 4, 30 % to 70 % gives
        // 0.5 at t = 3.
        const double w = std::clamp((t - mStart) / (mEnd - mStart), 0.0, 1.0);
        return std::clamp(mFrom + w * (mTo - mFrom), 0.0, 1.0);
    }

private:
    double mStart, mEnd, mFrom, mTo;
};

// One partial followed along growing times: its values there, interpolated
// between breakpoints.
class Cursor {
public:
    // A null partial is allowed; it covers no time.
    explicit Cursor(const Ko_Par* p) : mPartial(p) {}

    bool Covers(float t) const { return mPartial && t >= mPartial->startTime && t <= mPartial->endTime; }

    // The values at a covered time into out (the partial's width).
    void At(float t, float* out)
    {
        // Needs Covers(t) to hold and t not below the previous call's time, because mPoint never
        // moves back.
        const Ko_Par& p = *mPartial;
        const int32_t width = p.dataTypeCount;
        while (mPoint + 1 < p.PointCount() && p.Time(mPoint + 1) <= t)
            ++mPoint;
        const float* a = p.Row(mPoint);
        // At or past the last breakpoint, or exactly on a breakpoint, the row is copied as it is.
        if (mPoint + 1 >= p.PointCount() || t <= a[kParTime]) {
            std::copy(a, a + width, out);
            return;
        }
        const float* b = a + width;
        // Breakpoints at 1.0 and 1.2 with t = 1.05 give w = 0.25.
        const float w = (t - a[kParTime]) / (b[kParTime] - a[kParTime]);
        for (int32_t v = 0; v < width; ++v)
            out[v] = v == kParPhase ? a[v] : a[v] + w * (b[v] - a[v]);
        out[kParTime] = t;
    }

    const Ko_Par* Partial() const { return mPartial; }

private:
    const Ko_Par* mPartial;
    int32_t mPoint = 0;
};

double LogAmplitude(float amplitude)
{
    // Negative amplitudes count as silence.
    return std::log(std::max(0.0, double(amplitude)) + kAmplitudeOffset);
}

// The point of the morph at time t with amount w, from the values of each
// side (null: that side is silent at the other's frequency).
void MorphPoint(float t, double w, const float* a, int32_t widthA, const float* b, int32_t widthB, float* out,
                int32_t width)
{
    // Zeroing first leaves 0 in every column that neither side sets below.
    std::fill(out, out + width, 0.0f);
    out[kParTime] = t;
    // At amount 0 the first side's row is copied whole, which is how amount 0 reproduces the first
    // set exactly.
    if (w <= 0 && a) {
        std::copy(a, a + std::min(width, widthA), out);
        return;
    }
    if (w >= 1 && b) {
        std::copy(b, b + std::min(width, widthB), out);
        out[kParTime] = t;
        return;
    }
    // A missing side borrows the other's frequency, so a lone partial fades without changing
    // pitch.
    const float fa = a ? a[kParFrequency] : b[kParFrequency];
    const float fb = b ? b[kParFrequency] : a[kParFrequency];
    // Log interpolation: 200 Hz and 800 Hz at w = 0.5 give 400 Hz; a non-positive frequency falls
    // back to linear.
    if (fa > 0 && fb > 0)
        out[kParFrequency] = float(std::exp2((1 - w) * std::log2(double(fa)) + w * std::log2(double(fb))));
    else
        out[kParFrequency] = float((1 - w) * fa + w * fb);
    const double la = a ? LogAmplitude(a[kParAmplitude]) : std::log(kAmplitudeOffset);
    const double lb = b ? LogAmplitude(b[kParAmplitude]) : std::log(kAmplitudeOffset);
    // With a at 0.1, b missing and w = 0.5: exp(0.5 ln 0.10001 + 0.5 ln 1e-5) − 1e-5 ≈ 0.00099.
    out[kParAmplitude] =
        float(std::clamp(std::exp((1 - w) * la + w * lb) - kAmplitudeOffset, 0.0, double(KoEdit::kKoMaxAmplitude)));
    // The phase comes from a below w = 0.5 and from b at 0.5 and above, unless that side is
    // missing.
    const float* heavier = (w < 0.5 && a) || !b ? a : b;
    const int32_t heavierWidth = heavier == a ? widthA : widthB;
    if (width > kParPhase && heavierWidth > kParPhase)
        out[kParPhase] = heavier[kParPhase];
    // A missing side, or one too narrow to have a noise column, contributes 0 noise.
    if (width > kParNoise) {
        const float na = a && widthA > kParNoise ? a[kParNoise] : 0.0f;
        const float nb = b && widthB > kParNoise ? b[kParNoise] : 0.0f;
        out[kParNoise] = float((1 - w) * na + w * nb);
    }
}

// The morph of a (first set) and b (second set), either of them null, into
// a new partial; null when no breakpoint remains.
Ko_Par* MorphPartials(const Ko_Par* a, const Ko_Par* b, const Amount& amount)
{
    // At least one of a and b must be non-null; the result takes the width of a when it is
    // present.
    const int32_t width = a ? a->dataTypeCount : b->dataTypeCount;
    const int32_t widthA = a ? a->dataTypeCount : 0, widthB = b ? b->dataTypeCount : 0;
    // Capacity for every breakpoint of both sides, the most the merged walk can append.
    auto out = std::make_unique<Ko_Par>(width, (a ? a->PointCount() : 0) + (b ? b->PointCount() : 0));
    Cursor ca(a), cb(b);
    float va[5], vb[5], point[5];
    int32_t ia = 0, ib = 0;
    const int32_t na = a ? a->PointCount() : 0, nb = b ? b->PointCount() : 0;
    while (ia < na || ib < nb) {
        const float ta = ia < na ? a->Time(ia) : INFINITY;
        const float tb = ib < nb ? b->Time(ib) : INFINITY;
        const float t = std::min(ta, tb);
        // A time present in both partials advances both indices, so it yields one point, not two.
        const bool fromA = ta == t, fromB = tb == t;
        ia += fromA;
        ib += fromB;
        const double w = amount.At(t);
        const bool inA = ca.Covers(t), inB = cb.Covers(t);
        // A breakpoint of the side that weighs nothing adds nothing: inside
        // the other's span the other's own breakpoints carry the morph, and
        // outside it the point would be silent.
        if (!fromA && w <= 0)
            continue;
        // Likewise, a breakpoint only of the first partial adds nothing at amount 1.
        if (!fromB && w >= 1)
            continue;
        if (inA)
            ca.At(t, va);
        if (inB)
            cb.At(t, vb);
        // A side that does not cover t is passed as null and counts as silent at the other's
        // frequency.
        MorphPoint(t, w, inA ? va : nullptr, widthA, inB ? vb : nullptr, widthB, point, width);
        out->AppendElem(point, width);
    }
    // When every breakpoint was skipped, the unique_ptr frees the empty partial.
    if (out->PointCount() == 0)
        return nullptr;
    out->UpdateStats();
    // Ownership passes to the caller, which appends the partial to the new set.
    return out.release();
}

}

std::string KoMorphAmountRefusal(float startPercent, float endPercent)
{
    // NaN fails isfinite, so it is refused along with values below 0 or above 100.
    for (float percent : {startPercent, endPercent}) {
        if (!std::isfinite(percent) || percent < 0 || percent > 100)
            return "The morph amounts must be numbers from 0 to 100 %.";
    }
    return {};
}

KoMorphResult KoMorph(const Ko_ParSet& first, const Ko_ParSet& second, const KoMorphSettings& settings)
{
    KoMorphResult result;
    result.reason = KoMorphAmountRefusal(settings.startPercent, settings.endPercent);
    if (!result.reason.empty())
        return result;
    // One empty set is allowed: every partial of the other then fades against silence.
    if (first.PartialCount() == 0 && second.PartialCount() == 0) {
        result.reason = "There are no partials to morph.";
        return result;
    }
    double spanStart = 0, spanEnd = 0;
    // The first set's selection sets the span even when the second set extends beyond it.
    if (first.hasSelection) {
        spanStart = first.selMinTime;
        spanEnd = first.selMaxTime;
    } else if (first.PartialCount() == 0 || second.PartialCount() == 0) {
        // The empty set's times are left out, so they do not stretch the span.
        const Ko_ParSet& only = first.PartialCount() ? first : second;
        spanStart = only.minTime;
        spanEnd = only.maxTime;
    } else {
        spanStart = std::min(first.minTime, second.minTime);
        spanEnd = std::max(first.maxTime, second.maxTime);
    }
    const Amount amount(spanStart, spanEnd, settings.startPercent, settings.endPercent);
    const KoMorphPairs pairs = KoMatchPartials(first, second, settings.match);
    result.byHarmonic = pairs.byHarmonic;

    auto set = std::make_unique<Ko_ParSet>(first.PartialCount() + second.PartialCount(), true);
    const auto add = [&](const Ko_Par* a, const Ko_Par* b) {
        if (Ko_Par* p = MorphPartials(a, b, amount))
            set->AppendElem(p);
    };
    for (int32_t i = 0; i < first.PartialCount(); ++i) {
        const Ko_Par* a = first.Partial(i);
        const int32_t partner = pairs.partnerOfFirst[size_t(i)];
        // Empty partials are skipped and add no pair; the matcher gives them no key, so they have
        // no partner anyway.
        if (a->PointCount() == 0)
            continue;
        result.pairs += partner >= 0;
        add(a, partner >= 0 ? second.Partial(partner) : nullptr);
    }
    for (int32_t j = 0; j < second.PartialCount(); ++j) {
        // Unpaired partials of the second set come after all of the first set's, in their own
        // order.
        if (pairs.partnerOfSecond[size_t(j)] < 0 && second.Partial(j)->PointCount() > 0)
            add(nullptr, second.Partial(j));
    }
    set->UpdateTimeSet();
    result.set = std::move(set);
    return result;
}

void KoReplacePartials(Ko_ParSet& set, Ko_ParSet& from)
{
    // The lock is held for the whole swap.
    smLocker lock(set.accessLock);
    // The set's partials are taken from the end and deleted.
    while (set.PartialCount() > 0)
        delete set.TakePartial(set.PartialCount() - 1);
    // Taking from the front keeps from's order.
    while (from.PartialCount() > 0)
        set.AppendElem(from.TakePartial(0));
    set.SelectNone();
    set.UpdateTimeSet();
    set.selMinTime = set.selMaxTime = 0;
    set.hasSelection = false;
}
