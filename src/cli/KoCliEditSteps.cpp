#include "cli/KoCliEditSteps.h"

#include "base/KoPath.h"
#include "formats/KoImport.h"
#include "harmonics/KoHarmonicSelect.h"
#include "harmonics/KoRuleSelect.h"
#include "model/KoGenerate.h"
#include "model/KoParSetAmountEdits.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The whole text as a finite number; nothing otherwise.
std::optional<double> FiniteNumber(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    char rest = 0;
    if (!(in >> value) || in >> rest || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float Number(const KoEditStepArguments& arguments, size_t i)
{
    return float(*FiniteNumber(arguments[i]));
}

KoEditResult Select(KoEditStepContext& context, const KoSelectBox& box)
{
    KoSelectPointsIn(context.set, box, context.mode, context.whole);
    return KoEditResult::Done();
}

KoEditResult Amount(KoEditStepContext& context, KoAmountEdit edit, const KoEditStepArguments& arguments)
{
    return KoApplyAmountEdit(context.set, context.undo, edit, Number(arguments, 0));
}

// The refusals of the commands that return only whether they acted, in
// the words of the menu's condition for them.
KoEditResult DoneOr(bool done, const char* refusal)
{
    return done ? KoEditResult::Done() : KoEditResult::Refused(refusal);
}

KoEditResult Insert(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    KoImportResult clip;
    const KoImportStatus status = KoImportPartialFile(arguments[0], clip);
    if (status != KoImportStatus::kImported || !clip.set) {
        const auto [caption, message] = KoImportErrorText(status, arguments[0]);
        return KoEditResult::Refused(caption + " " + message);
    }
    return KoInsertPartials(context.set, context.undo, *clip.set, Number(arguments, 1));
}

KoEditResult Flatten(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    std::optional<float> levelDb;
    if (arguments[0] != "mean")
        levelDb = Number(arguments, 0);
    return KoFlattenAmplitude(context.set, context.undo, levelDb);
}

KoEditResult SelectHarmonics(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    const KoParsed<KoHarmonicSpec> spec = KoParseHarmonicSpec(arguments[0]);
    if (!spec.value)
        return KoEditResult::Refused(spec.reason);
    return KoSelectHarmonics(context.set, context.undo, context.f0Hop, *spec.value, Number(arguments, 1),
                             context.mode, context.whole);
}

KoEditResult SelectByRule(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    const KoParsed<KoRule> rule = KoParseRule(arguments[0]);
    if (!rule.value)
        return KoEditResult::Refused(rule.reason);
    return KoSelectByRule(context.set, context.undo, *rule.value, context.mode);
}

bool IsWordArgument(const std::string& name)
{
    return name == "FILE" || name == "SPEC" || name == "RULE" || name == "RATIOS";
}

using Args = const KoEditStepArguments&;
using Context = KoEditStepContext&;

const std::vector<KoEditStep> kSteps = {
    {"select-all", "", "select every point", false,
     [](Context c, Args) { return DoneOr(KoEdit::SelectAll(c.set), "There are no partials to select."); }},
    {"select-none", "", "select nothing", false,
     [](Context c, Args) {
         c.set.SelectNone();
         return KoEditResult::Done();
     }},
    {"select-time", "T0 T1", "select the points from T0 to T1 seconds", true,
     [](Context c, Args a) { return Select(c, {Number(a, 0), Number(a, 1), -kInfinity, kInfinity}); }},
    {"select-freq", "F0 F1", "select the points from F0 to F1 Hz", true,
     [](Context c, Args a) { return Select(c, {-kInfinity, kInfinity, Number(a, 0), Number(a, 1)}); }},
    {"select-rect", "T0 T1 F0 F1", "select the points from T0 to T1 seconds and F0 to F1 Hz", true,
     [](Context c, Args a) { return Select(c, {Number(a, 0), Number(a, 1), Number(a, 2), Number(a, 3)}); }},
    {"transpose", "SEMITONES", "Transpose...", false,
     [](Context c, Args a) { return Amount(c, KoAmountEdit::kTranspose, a); }},
    {"amplitude", "DB", "Change Amplitude...", false,
     [](Context c, Args a) { return Amount(c, KoAmountEdit::kChangeAmplitude, a); }},
    {"stretch", "K", "stretch time by K, a selection about its start (as Ctrl+Alt+' and ; do)", false,
     [](Context c, Args a) { return Amount(c, KoAmountEdit::kTimeStretchInPlace, a); }},
    {"stretch-ripple", "K", "Time Stretch...: as stretch, and later partials move with the selection's end",
     false, [](Context c, Args a) { return Amount(c, KoAmountEdit::kTimeStretch, a); }},
    {"offset", "SECONDS", "Time Offset...", false,
     [](Context c, Args a) { return Amount(c, KoAmountEdit::kTimeOffset, a); }},
    {"shift", "HZ", "Frequency Shift...", false,
     [](Context c, Args a) { return Amount(c, KoAmountEdit::kFrequencyShift, a); }},
    {"flip", "", "Frequency Flip (needs a selection)", false,
     [](Context c, Args) { return KoFlipFrequencies(c.set, c.undo); }},
    {"clear", "", "Clear: delete the selected points (needs a selection)", false,
     [](Context c, Args) { return DoneOr(KoEdit::ClearSelection(c.set, c.undo), "Clear needs a selection."); }},
    {"slice", "", "Slice: make each selected run a partial of its own (needs a selection)", false,
     [](Context c, Args) { return DoneOr(KoEdit::SliceSelection(c.set, c.undo), "Slice needs a selection."); }},
    {"split-at", "T", "Split at T seconds (the playback marker's place)", false,
     [](Context c, Args a) { return KoSplitPartialsAt(c.set, c.undo, Number(a, 0)); }},
    {"join", "", "Join the selected partials", false,
     [](Context c, Args) { return KoJoinPartials(c.set, c.undo); }},
    {"fix-gaps", "", "Fix Selection Gaps", false,
     [](Context c, Args) { return KoFixSelectionGaps(c.set, c.undo); }},
    {"insert", "FILE T", "Insert the partials of FILE at T seconds, moving later partials on", false, Insert},
    {"reverse", "", "Time Reverse", false, [](Context c, Args) { return KoTimeReverse(c.set, c.undo); }},
    {"smooth", "MS", "Frequency Smooth... over MS milliseconds", false,
     [](Context c, Args a) { return KoFrequencySmooth(c.set, c.undo, Number(a, 0)); }},
    {"flatten", "DB|mean", "Flatten Amplitude... to DB, or each partial's mean", false, Flatten},
    {"select-harmonics", "SPEC CENTS",
     "Select Harmonics...: the points within CENTS of the harmonics SPEC names (odd, even, all, 1-5, 1,3,8, "
     "odd1-9) of the fundamental frequency where it is voiced",
     true, SelectHarmonics},
    {"select-rule", "RULE",
     "Select By Rule...: the partials meeting every condition of RULE, NAME<VALUE or NAME>VALUE joined by "
     "commas (duration s, peak dB, mean dB, freq Hz, start s, end s, points), e.g. duration<0.05,peak<-60",
     true, SelectByRule},
    {"generate", "RATIOS ROLLOFF",
     "Generate Partials...: new partials at RATIOS (2-4 or 0.5,2,3.01) of the selected partials' frequencies, "
     "ROLLOFF dB quieter per octave of the ratio (needs a selection)",
     false, [](Context c, Args a) { return KoGenerateAtRolloff(c.set, c.undo, a[0], Number(a, 1)); }},
};

std::vector<std::string> Words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}

const std::vector<KoEditStep>& KoEditSteps()
{
    return kSteps;
}

const KoEditStep* KoFindEditStep(const std::string& name)
{
    for (const KoEditStep& step : kSteps) {
        if (name == step.name)
            return &step;
    }
    return nullptr;
}

size_t KoEditStepArgumentCount(const KoEditStep& step)
{
    return Words(step.arguments).size();
}

std::string KoEditStepArgumentProblem(const KoEditStep& step, const KoEditStepArguments& arguments)
{
    const std::vector<std::string> names = Words(step.arguments);
    if (arguments.size() != names.size())
        return std::string(step.name) + " needs " + (names.empty() ? "no arguments" : step.arguments);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (IsWordArgument(name))
            continue;
        if (const size_t bar = name.find('|'); bar != std::string::npos) {
            std::istringstream words(name.substr(bar + 1));
            bool word = false;
            for (std::string alternative; std::getline(words, alternative, '|');)
                word = word || arguments[i] == alternative;
            if (word)
                continue;
        }
        if (!FiniteNumber(arguments[i]))
            return std::string(step.name) + ": " + name + " needs a number, not \"" + arguments[i] + "\"";
    }
    return {};
}

bool KoApplySelectModeWord(const std::string& word, KoEditStepContext& context)
{
    if (word == "add")
        context.mode = KoSelectMode::kAdd;
    else if (word == "remove")
        context.mode = KoSelectMode::kRemove;
    else if (word == "whole")
        context.whole = KoSelectWhole::kPartials;
    else
        return false;
    return true;
}
