#pragma once

#include <functional>
#include <string>

// The one way core code shows an error to the user: a headline (caption) and
// the explanatory text under it. The GUI shows a modal error box, korvo-cli
// prints both to stderr, tests record them. With no sink installed the pair is
// written to stderr. Main thread only.
using KoErrorBoxSink = std::function<void(const std::string& caption, const std::string& message)>;

void ShowErrorDialog(const std::string& caption, const std::string& message);

// Installs the sink and returns the one it replaces.
KoErrorBoxSink KoSetErrorBoxSink(KoErrorBoxSink sink);
