/*
 * Reads typed lists of ratios and levels, and builds new partials by copying a source partial's
 * points with the frequency multiplied by a ratio and the amplitude scaled by a dB level,
 * integrating phase along the new frequency. KoGeneratePartials builds every copy first, refuses
 * when none could be made, and only then records undo, appends the copies under the set's lock and
 * makes them the selection. KoGenerateAtRolloff feeds it from the parser with roll-off levels.
 * KoMakeHarmonicSet synthesizes a vibrato fundamental and appends its harmonics without recording
 * undo.
 */
#include "model/KoGenerate.h"

#include "model/KoCommandRecording.h"
#include "model/KoDrawEdits.h"
#include "model/KoPhase.h"
#include "model/Ko_ParSet.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// The words of a list: commas and white space both separate.
std::vector<std::string> WordsOf(const std::string& text)
{
    // Semicolons separate words as well as commas.
    std::string spaced = text;
    for (char& c : spaced) {
        if (c == ',' || c == ';')
            c = ' ';
    }
    std::istringstream in(spaced);
    std::vector<std::string> words;
    // Extraction splits on any white space, so "2-4,6" gives "2-4" and "6"; blank text gives no
    // words.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word as a finite number.
bool ReadNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    // Reset because strtod sets errno only on a range error, so "1e400" is refused. The end check
    // refuses trailing text such as "3x", and isfinite refuses "inf" and "nan".
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(value);
}

bool ReadWholeNumber(const std::string& word, long& value)
{
    double number = 0;
    // "3.0" reads as 3, while "2.5" and "1e7" are refused.
    if (!ReadNumber(word, number) || number != std::floor(number) || std::fabs(number) > 1e6)
        return false;
    value = long(number);
    return true;
}

}

KoRatioList KoParseRatios(const std::string& text)
{
    KoRatioList list;
    const std::vector<std::string> words = WordsOf(text);
    if (words.empty()) {
        list.reason = "Give the ratios of the new partials, as \"2-8\" or \"0.5, 2, 3.01\".";
        return list;
    }
    for (const std::string& word : words) {
        // A dash after the first character is a range; a leading one a sign.
        const size_t dash = word.find('-', 1);
        if (dash != std::string::npos) {
            long first = 0, last = 0;
            if (!ReadWholeNumber(word.substr(0, dash), first) || !ReadWholeNumber(word.substr(dash + 1), last)
                || first < 1 || last < first) {
                list.reason = "\"" + word + "\" is not a range of harmonic numbers such as \"2-8\".";
                list.ratios.clear();
                return list;
            }
            // The count is checked before expanding: "1-300" asks for 300 > 256 and is refused
            // without pushing anything.
            if (size_t(last - first + 1) + list.ratios.size() > kKoMaxGenerateRatios) {
                list.reason = "At most " + std::to_string(kKoMaxGenerateRatios) + " ratios can be generated at once.";
                list.ratios.clear();
                return list;
            }
            for (long k = first; k <= last; ++k)
                list.ratios.push_back(float(k));
            continue;
        }
        double ratio = 0;
        if (!ReadNumber(word, ratio) || !(ratio > 0) || ratio > 1e6) {
            list.reason = "\"" + word + "\" is not a ratio: give numbers above 0.";
            list.ratios.clear();
            return list;
        }
        // Single ratios count toward the same limit as ranges.
        if (list.ratios.size() >= kKoMaxGenerateRatios) {
            list.reason = "At most " + std::to_string(kKoMaxGenerateRatios) + " ratios can be generated at once.";
            list.ratios.clear();
            return list;
        }
        list.ratios.push_back(float(ratio));
    }
    return list;
}

KoLevelList KoParseLevels(const std::string& text, size_t ratioCount)
{
    KoLevelList list;
    for (const std::string& word : WordsOf(text)) {
        double level = 0;
        // Levels beyond ±200 dB are refused; with ratioCount 0 an empty text gives an empty list
        // and no reason.
        if (!ReadNumber(word, level) || std::fabs(level) > 200) {
            list.reason = "\"" + word + "\" is not a level in dB.";
            list.levels.clear();
            return list;
        }
        list.levels.push_back(float(level));
    }
    if (list.levels.size() != ratioCount) {
        list.reason = "Give one level in dB for each of the " + std::to_string(ratioCount) + " ratios.";
        list.levels.clear();
    }
    return list;
}

float KoRolloffLevel(float ratio, float dbPerOctave)
{
    // Ratio 1 gives 0 dB for any roll-off.
    return -dbPerOctave * std::log2(ratio);
}

Ko_Par* KoPartialAtRatio(const Ko_Par& source, int32_t first, int32_t end, float ratio, float levelDb)
{
    // An empty or out-of-range span gives null, which callers skip.
    if (first < 0 || end > source.PointCount() || first >= end)
        return nullptr;
    const int32_t width = source.dataTypeCount;
    // Decibels to linear amplitude: -6 dB gives a factor of about 0.501.
    const float gain = std::pow(10.0f, levelDb / 20.0f);
    auto partial = std::make_unique<Ko_Par>(width, end - first);
    // Without a phase column the new phase starts at 0.
    double phase = width > kParPhase ? double(ratio) * double(source.Row(first)[kParPhase]) : 0;
    for (int32_t i = first; i < end; ++i) {
        float row[5] = {0, 0, 0, 0, 0};
        const float* from = source.Row(i);
        std::copy(from, from + width, row);
        row[kParFrequency] = from[kParFrequency] * ratio;
        row[kParAmplitude] = from[kParAmplitude] * gain;
        if (i > first) {
            const float* previous = source.Row(i - 1);
            // Trapezoidal rule: the scaled frequencies of two neighbouring points are averaged
            // over the time between them. For example, 100 and 110 Hz at ratio 2 over 0.01 s add
            // 2π × 210 × 0.01. The sum is kept unwrapped in double and only each stored value is
            // wrapped.
            const double meanFreq = 0.5 * double(ratio) * (double(previous[kParFrequency]) + double(from[kParFrequency]));
            phase += kKoTwoPi * meanFreq * (double(from[kParTime]) - double(previous[kParTime]));
        }
        row[kParPhase] = KoWrapPhase(phase);
        partial->AppendElem(row, width);
    }
    partial->UpdateStats();
    return partial.release();
}

KoEditResult KoGeneratePartials(Ko_ParSet& set, KoUndoManager& undo, const std::vector<float>& ratios,
                                const std::vector<float>& levels)
{
    if (!set.hasSelection)
        return KoEditResult::Refused("Select the partials whose contours the new partials follow first.");
    if (ratios.empty())
        return KoEditResult::Refused("Give at least one ratio for the new partials.");
    if (levels.size() != ratios.size())
        return KoEditResult::Refused("Give one level for each ratio.");

    std::vector<std::unique_ptr<Ko_Par>> made;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& source = *set.Partial(i);
        if (!source.HasSelection() || source.PointCount() == 0)
            continue;
        // The copy runs from the first selected point to the end of the last selected range, so
        // gaps between ranges are filled; the end is clamped to the point count.
        const int32_t first = int32_t(source.selection.begin()->first);
        const int32_t end = std::min(int32_t(std::prev(source.selection.end())->second), source.PointCount());
        for (size_t k = 0; k < ratios.size(); ++k) {
            if (Ko_Par* partial = KoPartialAtRatio(source, first, end, ratios[k], levels[k]))
                made.emplace_back(partial);
        }
    }
    // Every copy is built before anything is recorded, so a refusal leaves the set and the history
    // untouched.
    if (made.empty())
        return KoEditResult::Refused("The selected partials have no points to follow.");

    KoCommandRecording::Recording recording(undo);
    // The old selection is recorded before it is cleared below.
    undo.DoRecordDataSelection(set, KoUndoManager::kUndoList);
    const int32_t firstNew = set.PartialCount();
    {
        smLocker locker(set.accessLock);
        for (int32_t i = 0; i < set.PartialCount(); ++i)
            set.Partial(i)->selection.clear();
        for (auto& partial : made) {
            // Each new partial becomes wholly selected.
            partial->selection.insert_range(0, uint32_t(partial->PointCount()));
            const int32_t index = set.AppendElem(partial.release());
            KoIndexLastPartial(set, index);
        }
        set.hasSelection = true;
        // The selection bounds start from the first new partial, which exists because made was not
        // empty.
        set.selMinTime = set.Partial(firstNew)->startTime;
        set.selMaxTime = set.Partial(firstNew)->endTime;
        for (int32_t i = firstNew; i < set.PartialCount(); ++i) {
            set.selMinTime = std::min(set.selMinTime, set.Partial(i)->startTime);
            set.selMaxTime = std::max(set.selMaxTime, set.Partial(i)->endTime);
        }
    }
    KoCommandRecording::RecordAppended(undo, set, firstNew);
    // The new selection is recorded for redo after the appended partials.
    undo.DoRecordDataSelection(set, KoUndoManager::kRedoList);
    return KoEditResult::Done();
}

KoEditResult KoGenerateAtRolloff(Ko_ParSet& set, KoUndoManager& undo, const std::string& ratios, float dbPerOctave)
{
    const KoRatioList list = KoParseRatios(ratios);
    if (!list.reason.empty())
        return KoEditResult::Refused(list.reason);
    // The ratios are checked first, so their sentence wins when both inputs are wrong.
    if (!std::isfinite(dbPerOctave) || std::fabs(dbPerOctave) > 200)
        return KoEditResult::Refused("The roll-off must be a number of dB per octave, such as 6.");
    std::vector<float> levels;
    for (const float ratio : list.ratios)
        levels.push_back(KoRolloffLevel(ratio, dbPerOctave));
    return KoGeneratePartials(set, undo, list.ratios, levels);
}

KoEditResult KoMakeHarmonicSet(Ko_ParSet& set, float f0, int harmonics, float duration, float rolloffDb,
                               float levelDb, float vibratoRate, float vibratoCents)
{
    const bool finite = std::isfinite(f0) && std::isfinite(duration) && std::isfinite(rolloffDb)
        && std::isfinite(levelDb) && std::isfinite(vibratoRate) && std::isfinite(vibratoCents);
    // A negative vibrato rate and a duration over an hour are refused with the same sentence.
    if (!finite || !(f0 > 0) || !(duration > 0) || duration > 3600 || vibratoRate < 0)
        return KoEditResult::Refused("The fundamental and the duration must be numbers above 0.");
    if (harmonics < 1 || size_t(harmonics) > kKoMaxGenerateRatios)
        return KoEditResult::Refused("The number of harmonics must lie between 1 and "
                                     + std::to_string(kKoMaxGenerateRatios) + ".");
    constexpr float kHop = 0.005f;  // seconds
    // For 0.0123 s: 0.0123 / 0.005 is 2.46, the ceiling is 3, and adding 1 gives 4 points at 0,
    // 0.005, 0.01 and 0.0123. The last time is clamped to the duration.
    const int32_t points = int32_t(std::ceil(duration / kHop)) + 1;
    Ko_Par fundamental(4, points);
    double phase = 0;
    float previousFreq = 0;
    for (int32_t i = 0; i < points; ++i) {
        const double t = std::min(double(i) * kHop, double(duration));
        // The depth is in cents: 100 cents moves the peaks to f0 × 2^(±1/12).
        const double cents = vibratoCents * std::sin(kKoTwoPi * vibratoRate * t);
        const float freq = float(f0 * std::exp2(cents / 1200.0));
        // The same trapezoidal phase as KoPartialAtRatio, using the previous point's clamped time,
        // so the last step may be shorter than the hop.
        if (i > 0)
            phase += kKoTwoPi * 0.5 * (double(previousFreq) + double(freq)) * (t - std::min(double(i - 1) * kHop, double(duration)));
        // Amplitude 1 makes levelDb an absolute level relative to 1.
        const float row[4] = {float(t), freq, 1.0f, KoWrapPhase(phase)};
        fundamental.AppendElem(row, 4);
        previousFreq = freq;
    }
    fundamental.UpdateStats();
    // Unlike KoGeneratePartials, no undo is recorded; the lock is held while every harmonic is
    // appended.
    smLocker locker(set.accessLock);
    for (int k = 1; k <= harmonics; ++k) {
        // Harmonic 2 under a 6 dB roll-off sits 6 dB below levelDb; harmonic 1 sits at levelDb.
        const float level = levelDb + KoRolloffLevel(float(k), rolloffDb);
        set.AppendElem(KoPartialAtRatio(fundamental, 0, points, float(k), level));
    }
    // Called once, after all the harmonics are appended.
    set.UpdateTimeSet();
    return KoEditResult::Done();
}
