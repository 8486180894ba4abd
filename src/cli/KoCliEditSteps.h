#pragma once

#include "model/KoParSetCommands.h"
#include "model/KoParSetSelect.h"

#include <string>
#include <vector>

class KoUndoManager;
class Ko_ParSet;

// The steps of korvo-cli edit: one row per step, each the command a
// document's menu runs, through the same core function. A later command
// becomes a step by adding a row to the table (KoCliEditSteps.cpp).

// What a step works on.
struct KoEditStepContext {
    Ko_ParSet& set;
    KoUndoManager& undo;  // keeps no history: a script has no undo
    // The mode words given before a selection step ("add", "remove", "whole").
    KoSelectMode mode = KoSelectMode::kReplace;
    KoSelectWhole whole = KoSelectWhole::kPoints;
    // Seconds between the frames of the fundamental frequency track the
    // harmonic steps estimate: the file's analysis hop, else 10 ms.
    float f0Hop = 0.01f;
};

// The arguments of a step as typed; checked against the row's argument
// names before any step runs (KoEditStepArgumentProblem).
using KoEditStepArguments = std::vector<std::string>;

struct KoEditStep {
    const char* name;
    // The arguments' names, separated by spaces. FILE is a path and SPEC,
    // RULE, RATIOS and PAIRS one word the step reads itself; a name with "|" takes
    // a number or one of the words after the first alternative (DB|mean);
    // every other name takes a finite number.
    const char* arguments;
    const char* help;
    bool selection;  // a selection step: the mode words may come before it
    KoEditResult (*run)(KoEditStepContext& context, const KoEditStepArguments& arguments);
};

// Every step, in the order `korvo-cli edit --help` lists them.
const std::vector<KoEditStep>& KoEditSteps();

// The row named `name`; null when there is none.
const KoEditStep* KoFindEditStep(const std::string& name);

// The number of arguments a step takes.
size_t KoEditStepArgumentCount(const KoEditStep& step);

// What is wrong with the arguments of a step, for the usage text; empty
// when they fit its row.
std::string KoEditStepArgumentProblem(const KoEditStep& step, const KoEditStepArguments& arguments);

// The words that set the selection mode of the next selection step.
bool KoApplySelectModeWord(const std::string& word, KoEditStepContext& context);
