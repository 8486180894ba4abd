/*
 * Implements "edit". RunEdit sorts the words into IN, -o OUT and step words. PlanSteps then checks
 * every step's name, mode words and arguments against the step table before the input is read.
 * Each planned step runs in order on the imported set, and OUT is written last. Mode words are
 * checked on a throwaway context while planning, then applied again to a fresh context for each
 * step, so one step's add, remove or whole never carries into the next.
 */
#include "cli/KoCliEditSteps.h"
#include "cli/KoCliImport.h"
#include "cli/KoCliReport.h"

#include "base/KoLog.h"
#include "formats/KoExport.h"
#include "formats/KoSDIFFile.h"
#include "model/KoUndoManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// korvo-cli edit IN -o OUT STEP...: imports IN, applies the steps in order
// (KoCliEditSteps.h) and writes OUT: a native document for .sdif, an export
// format for the other extensions export knows. A refused step stops the
// run before anything is written.

namespace {

int RunEdit(const std::vector<std::string>& arguments);

const KoCliCommand kEdit{"edit", "IN -o OUT.{sdif,txt,ats,om} STEP... (korvo-cli edit --help lists the steps)",
                         "import a partial file, apply editing steps in order and save the result: a native "
                         "SDIF document (.sdif) or an export format by extension",
                         RunEdit};

void PrintSteps(FILE* out)
{
    std::fprintf(out, "usage: korvo-cli edit %s\n\n"
                      "Each step acts on the selection, or on every partial when nothing is selected, as the\n"
                      "menu command does. \"add\", \"remove\" or \"whole\" (whole partials) before a selection\n"
                      "step change how it selects, as Shift, Ctrl and the whole-partial tools do.\n\nsteps:\n",
                 kEdit.usage);
    // Selection steps get the mode-word prefix in their heading, and a step with no arguments
    // shows its name alone.
    for (const KoEditStep& step : KoEditSteps()) {
        const std::string head = std::string(step.selection ? "[add|remove|whole] " : "") + step.name
                                 + (*step.arguments ? std::string(" ") + step.arguments : "");
        std::fprintf(out, "  %-44s %s\n", head.c_str(), step.help);
    }
}

// One step as typed: its row, its arguments and the mode words before it.
struct PlannedStep {
    const KoEditStep* step = nullptr;
    KoEditStepArguments arguments;
    std::vector<std::string> modeWords;
};

// The steps of the command line, checked before any runs; kCliSuccess or
// the usage status.
int PlanSteps(const std::vector<std::string>& words, std::vector<PlannedStep>& plan)
{
    // This empty set and history-less undo manager exist only so that KoApplySelectModeWord has a
    // context to write into. Here it is used just to tell mode words from step names.
    KoUndoManager none(nullptr, KoUndoHistory::kNone);
    Ko_ParSet scratch(0, true);
    KoEditStepContext probe{scratch, none};
    PlannedStep next;
    for (size_t i = 0; i < words.size();) {
        // i moves past the word here and past the step's arguments further down.
        const std::string& word = words[i++];
        if (KoApplySelectModeWord(word, probe)) {
            next.modeWords.push_back(word);
            continue;
        }
        const KoEditStep* step = KoFindEditStep(word);
        if (!step)
            return KoCliUsageError(kEdit, "unknown step \"" + word + "\"");
        // For example, "add transpose 2" is refused because transpose is not a selection step.
        if (!next.modeWords.empty() && !step->selection)
            return KoCliUsageError(kEdit, "\"" + next.modeWords.front() + "\" goes before a selection step, not "
                                              + step->name);
        // Arguments are taken by position, and min keeps the slice inside words when the line ends
        // early. For example, a final "select-time 1" wants 2 but gets 1, and the check below
        // reports "select-time needs T0 T1". A step given too few arguments before another step
        // swallows that step's name as an argument, and the number check refuses it.
        const size_t count = std::min(KoEditStepArgumentCount(*step), words.size() - i);
        next.step = step;
        next.arguments.assign(words.begin() + long(i), words.begin() + long(i + count));
        i += count;
        const std::string problem = KoEditStepArgumentProblem(*step, next.arguments);
        if (!problem.empty())
            return KoCliUsageError(kEdit, problem);
        plan.push_back(next);
        // Reset, so this step's mode words and arguments do not leak into the next.
        next = PlannedStep();
    }
    // Mode words at the very end have no step to act on.
    if (!next.modeWords.empty())
        return KoCliUsageError(kEdit, "\"" + next.modeWords.front() + "\" needs a selection step after it");
    if (plan.empty())
        return KoCliUsageError(kEdit, "no steps");
    return kCliSuccess;
}

int RunEdit(const std::vector<std::string>& arguments)
{
    // --help or -h anywhere, even among the step words, prints the step list and succeeds without
    // reading anything.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()
        || std::find(arguments.begin(), arguments.end(), "-h") != arguments.end()) {
        PrintSteps(stdout);
        return kCliSuccess;
    }
    // IN, then -o OUT anywhere before the steps; the steps are every word
    // after them (a step's argument may be negative).
    std::vector<std::string> words;
    std::string input, output;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // -q is dropped wherever it appears, so it can never reach a step as an argument.
        if (arguments[i] == "-q")
            continue;
        // Only the first "-o" that has a word after it sets the output; a later "-o" becomes a
        // step word. Of the other words, the first is IN and all the rest are steps.
        if (arguments[i] == "-o" && output.empty() && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (input.empty()) {
            input = arguments[i];
        } else {
            words.push_back(arguments[i]);
        }
    }
    if (input.empty())
        return KoCliUsageError(kEdit, "no input file");
    if (output.empty())
        return KoCliUsageError(kEdit, "no output file (-o OUT.sdif)");
    // .sdif is the native document here, as Save writes it, not export's 1TRC.
    KoExportFormat format = KoExportFormat::kTextFrame;
    if (!KoExportFormatForPath(output, format))
        return KoCliUsageError(kEdit, "no format for \"" + output + "\": use .sdif, .txt, .ats or .om");
    // This format picks the Write1TRCFile branch below with the document's table; every other
    // format goes through KoExportPartialFile.
    const bool native = format == KoExportFormat::kSDIF1TRC;
    std::vector<PlannedStep> plan;
    // Planning comes before the import, so a usage error never reads the input file.
    if (const int usage = PlanSteps(words, plan); usage != kCliSuccess)
        return usage;

    KoImportResult imported;
    if (const int status = KoCliImportFile(input, imported); status != kCliSuccess)
        return status;
    Ko_ParSet& set = *imported.set;
    KoUndoManager undo(nullptr, KoUndoHistory::kNone);
    for (const PlannedStep& planned : plan) {
        // A fresh context per step starts from its default mode and whole setting, and only this
        // step's own mode words change them.
        KoEditStepContext context{set, undo};
        // f0Hop is the period of the default export frame rate; a rate of 100 frames per second
        // gives 0.01 s. It comes from the imported table and rate, the same value that sets the
        // export frame rate below.
        context.f0Hop = float(1.0 / KoDefaultExportFrameRate(imported.table, imported.analysisRate));
        for (const std::string& word : planned.modeWords)
            KoApplySelectModeWord(word, context);
        const KoEditResult result = planned.step->run(context, planned.arguments);
        // The first refusal ends the run before the write, so no output is produced.
        if (!result) {
            std::fprintf(stderr, "korvo-cli edit: step %s refused: %s\n", planned.step->name, result.reason.c_str());
            return kCliFailure;
        }
    }

    bool written = false;
    if (native) {
        written = Write1TRCFile(output.c_str(), set, KoDocumentFileTable(imported.analysisRate, imported.table));
    } else {
        KoExportOptions options;
        options.analysisRate = imported.analysisRate;
        options.frameRate = KoDefaultExportFrameRate(imported.table, imported.analysisRate);
        options.table = imported.table;
        written = KoExportPartialFile(output, set, format, options);
    }
    if (!written) {
        // When the write failed because the run was interrupted, the message is a cancel, not a
        // write error.
        if (KoCliInterrupted()) {
            std::fprintf(stderr, "korvo-cli: cancelled\n");
            return kCliFailure;
        }
        return KoCliWriteFailure(native ? "saving" : "exporting", output);
    }
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kEdit)
