/*
 * Holds the table of steps that korvo-cli edit offers, together with the checks on their
 * arguments. Each row gives a name, its argument names as space-separated words, a help line,
 * whether select mode words may come before it, and the function that runs the step on a context's
 * set and undo manager. KoEditStepArgumentProblem checks the arguments against the argument names
 * before any step runs, so the runners read numbers through Number without checking again. FILE,
 * SPEC and the other word names accept any text, and a name containing '|' also accepts the
 * alternatives it lists. Lookups scan the table by exact name.
 */
#include "cli/KoCliEditSteps.h"

#include "base/KoPath.h"
#include "formats/KoImport.h"
#include "harmonics/KoHarmonicSelect.h"
#include "harmonics/KoRuleSelect.h"
#include "model/KoGenerate.h"
#include "model/KoParSetAmountEdits.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"
#include "timbre/KoApplyEnvelope.h"
#include "timbre/KoEnvelopeFile.h"
#include "timbre/KoMorph.h"
#include "model/KoWarpCommands.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

namespace {

// Used for the open sides of a selection box, so select-time spans every frequency and select-freq
// spans all time.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The whole text as a finite number; nothing otherwise.
std::optional<double> FiniteNumber(const std::string& text)
{
    // The classic locale makes the decimal point always '.', whatever the process locale is.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    char rest = 0;
    // Any non-space character left after the number is read into rest and fails the test, so
    // "1.5x" is refused while surrounding spaces are allowed. A text that does not read as a
    // number, or reads as a value that is not finite, is refused too.
    if (!(in >> value) || in >> rest || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float Number(const KoEditStepArguments& arguments, size_t i)
{
    // Dereferences without a check. It relies on KoEditStepArgumentProblem having accepted
    // argument i as a number; an argument accepted only as a word alternative, such as "mean",
    // must not reach it.
    return float(*FiniteNumber(arguments[i]));
}

KoEditResult Select(KoEditStepContext& context, const KoSelectBox& box)
{
    // The box uses the context's mode and whole setting, which the mode words set. The step is
    // reported done whatever KoSelectPointsIn finds, even when the box holds no point.
    KoSelectPointsIn(context.set, box, context.mode, context.whole);
    return KoEditResult::Done();
}

KoEditResult Amount(KoEditStepContext& context, KoAmountEdit edit, const KoEditStepArguments& arguments)
{
    // Every amount edit takes the step's single argument as its amount, for example semitones for
    // transpose or dB for amplitude.
    return KoApplyAmountEdit(context.set, context.undo, edit, Number(arguments, 0));
}

// The refusals of the commands that return only whether they acted, in
// the words of the menu's condition for them.
KoEditResult DoneOr(bool done, const char* refusal)
{
    // Turns the bool that the older commands return into a result, using the refusal text given.
    return done ? KoEditResult::Done() : KoEditResult::Refused(refusal);
}

// Reads the partial file at `path`; the error box's words when it cannot.
std::string ImportRefusal(const std::string& path, KoImportResult& imported)
{
    const KoImportStatus status = KoImportPartialFile(path, imported);
    // An import reported as done but without a set still counts as a failure.
    if (status == KoImportStatus::kImported && imported.set)
        return {};
    const auto [caption, message] = KoImportErrorText(status, path);
    // Caption and message are joined with a space into the single line of the refusal.
    return caption + " " + message;
}

KoEditResult Insert(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    KoImportResult clip;
    if (const std::string refusal = ImportRefusal(arguments[0], clip); !refusal.empty())
        return KoEditResult::Refused(refusal);
    // Argument 0 is the file, already imported; argument 1 is the insertion time T in seconds.
    return KoInsertPartials(context.set, context.undo, *clip.set, Number(arguments, 1));
}

KoEditResult Flatten(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    std::optional<float> levelDb;
    // "mean" leaves levelDb empty. Any other argument was checked earlier to be a number of dB.
    if (arguments[0] != "mean")
        levelDb = Number(arguments, 0);
    return KoFlattenAmplitude(context.set, context.undo, levelDb);
}

KoEditResult SelectHarmonics(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    // SPEC is a word argument, so its syntax is only checked here, when the step runs. A bad spec
    // refuses the step and does not give a usage error.
    const KoParsed<KoHarmonicSpec> spec = KoParseHarmonicSpec(arguments[0]);
    if (!spec.value)
        return KoEditResult::Refused(spec.reason);
    // The context's f0Hop, the period of the document's default frame rate, goes with the spec and
    // the cents tolerance, along with the mode and whole setting.
    return KoSelectHarmonics(context.set, context.undo, context.f0Hop, *spec.value, Number(arguments, 1),
                             context.mode, context.whole);
}

KoEditResult SelectByRule(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    const KoParsed<KoRule> rule = KoParseRule(arguments[0]);
    if (!rule.value)
        return KoEditResult::Refused(rule.reason);
    // Only the mode is passed, so "whole" before select-rule has no effect on what it selects.
    return KoSelectByRule(context.set, context.undo, *rule.value, context.mode);
}

// The spectral envelope and morph steps.
KoEditResult ExtractEnvelope(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    // The set is only read here and the undo manager is not touched, so this step leaves the
    // partials as they were.
    const KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(context.set);
    if (envelope.Empty())
        return KoEditResult::Refused("There are no partials to measure.");
    if (!KoWriteSpectralEnvelope(arguments[0], envelope))
        return KoEditResult::Refused("The envelope could not be written to " + arguments[0] + ".");
    return KoEditResult::Done();
}

KoEditResult ApplyEnvelope(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    KoTimbreEnvelope envelope;
    if (!KoReadSpectralEnvelope(arguments[0], envelope))
        return KoEditResult::Refused(arguments[0] + " is not a spectral envelope file.");
    // MIX is argument 1, and the step is applied with KoKeepLoudness::kNo.
    return KoApplySpectralEnvelope(context.set, context.undo, envelope, Number(arguments, 1), KoKeepLoudness::kNo);
}

KoEditResult Morph(KoEditStepContext& context, const KoEditStepArguments& arguments)
{
    KoImportResult other;
    if (const std::string refusal = ImportRefusal(arguments[0], other); !refusal.empty())
        return KoEditResult::Refused(refusal);
    KoMorphSettings settings;
    settings.startPercent = Number(arguments, 1);
    settings.endPercent = Number(arguments, 2);
    settings.match.f0Hop = context.f0Hop;
    // The morph builds a new set instead of editing in place. Its match hop is the context's
    // f0Hop, and its start and end percentages are arguments 1 and 2.
    KoMorphResult result = KoMorph(context.set, *other.set, settings);
    if (!result.set)
        return KoEditResult::Refused(result.reason);
    // The result is copied into the context's set through KoReplacePartials; the undo manager is
    // not passed here.
    KoReplacePartials(context.set, *result.set);
    return KoEditResult::Done();
}

// Time Warp and Frequency Warp through the pairs of one word.
template <KoEditResult (*Warp)(Ko_ParSet&, KoUndoManager&, const KoPiecewiseMap&)>
KoEditResult WarpStep(KoEditStepContext& context, const KoEditStepArguments& arguments, const char* unit)
{
    // The warp is a template argument, so one body serves both the time and the frequency warp,
    // and unit is handed to the parser. A malformed PAIRS word refuses the step at run time.
    const KoParsedMap parsed = KoParsePiecewiseMap(arguments[0], unit);
    if (!parsed.map)
        return KoEditResult::Refused(parsed.reason);
    return Warp(context.set, context.undo, *parsed.map);
}

// Arguments with these names take any text, and only the step itself checks them. Every other name
// must be a finite number or one of its '|' alternatives.
bool IsWordArgument(const std::string& name)
{
    return name == "FILE" || name == "SPEC" || name == "RULE" || name == "RATIOS" || name == "OTHER" ||
           name == "PAIRS";
}

using Args = const KoEditStepArguments&;
using Context = KoEditStepContext&;

// The rows print in this order under --help. The fourth field says whether mode words may come
// before the step; it is true for the three box selections, select-harmonics and select-rule.
const std::vector<KoEditStep> kSteps = {
    {"select-all", "", "select every point", false,
     [](Context c, Args) { return DoneOr(KoEdit::SelectAll(c.set), "There are no partials to select."); }},
    {"select-none", "", "select nothing", false,
     [](Context c, Args) {
         // Always reported done, even on an empty set, whereas select-all refuses when there are
         // no partials.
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
    {"envelope-extract", "FILE",
     "Extract Spectral Envelope...: write the envelope of the selection, or of every partial, to FILE (the set is "
     "unchanged)",
     false, ExtractEnvelope},
    {"envelope-apply", "FILE MIX",
     "Apply Spectral Envelope...: move the levels MIX % towards the envelope of FILE, stretched onto the "
     "selection's time span",
     false, ApplyEnvelope},
    {"morph", "OTHER START END",
     "Morph...: replace the set by its morph towards the partial file OTHER, the amount going from START to END % "
     "across the selection's time span (or both sets')",
     false, Morph},
    {"time-warp", "PAIRS",
     "Time Warp...: each time moves from old to new through PAIRS old:new,old:new,... (e.g. 0:0,1:2,3:3.5), "
     "strictly increasing; the first and last slopes go on beyond them",
     false, [](Context c, Args a) { return WarpStep<KoTimeWarp>(c, a, "s"); }},
    {"freq-warp", "PAIRS", "Frequency Warp...: as time-warp, for frequencies in Hz (e.g. 0:0,1000:1000,4000:4400)",
     false, [](Context c, Args a) { return WarpStep<KoFrequencyWarp>(c, a, "Hz"); }},
    {"modulate", "RATE CENTS", "Frequency Modulate...: a sine vibrato of RATE Hz and CENTS cents either way", false,
     [](Context c, Args a) {
         // The first argument is the rate in Hz and the second the depth in cents.
         return KoFrequencyModulate(c.set, c.undo, KoModulation{Number(a, 0), Number(a, 1)});
     }},
};

// Splits on whitespace, so "" gives no words. Argument counts come from this split: "T0 T1 F0 F1"
// gives 4 and "DB|mean" gives 1.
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
    // The first row whose name matches exactly wins; a name that is not in the table gives null.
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
    // A wrong count quotes the whole argument list, such as "select-time needs T0 T1"; a step
    // without arguments says "needs no arguments".
    if (arguments.size() != names.size())
        return std::string(step.name) + " needs " + (names.empty() ? "no arguments" : step.arguments);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (IsWordArgument(name))
            continue;
        // For "DB|mean", each part after the first bar is compared as an exact word, and the part
        // before it only names the number. So "mean" and "-6" pass, while "loud" fails with
        // "DB|mean needs a number".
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
    // Only mode and whole change, and any other word gives false; PlanSteps uses this to tell mode
    // words from step names. With "add remove", the last word wins, and "whole" can be combined
    // with either.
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
