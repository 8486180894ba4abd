#pragma once

// Binds the core's seam for the command line: log lines to stderr (none when
// quiet), error boxes to stderr, and progress as a bar on stderr when it is a
// terminal. Ctrl-C cancels the operation in progress through the progress
// calls, so it stops the way the Cancel button would.
void KoCliInstallReporting(bool quiet);

// Set by Ctrl-C; long operations see it as a cancelled progress dialog.
bool KoCliInterrupted();

// Clears the progress bar line, if one is drawn.
void KoCliEndProgress();
