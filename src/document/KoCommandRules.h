#pragma once

#include <optional>
#include <string>

// What the amount dialogs of Frequency Smooth, Flatten Amplitude, the other
// playback speed, the playback transposition and Set View Range show, and
// which entries they accept. A text is accepted when the whole of it (blanks
// around it allowed) is one finite decimal number, independent of the
// locale, within the row's range. Main thread.

// One number typed into the amount dialog: "label [text] units".
struct KoAmountRule {
    const char* title;
    const char* label;
    const char* units;
    const char* defaultText;
    double low;         // the accepted range
    double high;
    bool lowExcluded;   // low itself is refused
};

// Frequency Smooth...: the width of the moving average, ms, above 0.
extern const KoAmountRule kFrequencySmoothRule;
// Flatten Amplitude...: the level, -200 to 100 dB relative to amplitude 1
// (room for readers that scale amplitudes to 16-bit sample values). A blank
// text (the default) means each partial's own mean level.
extern const KoAmountRule kFlattenAmplitudeRule;
// Other... (Speed submenu): the playback speed, 0.125x to 8x.
extern const KoAmountRule kOtherSpeedRule;
// Transposition...: the playback transposition, -24 to 24 semitones.
extern const KoAmountRule kTranspositionRule;

// The whole text (blanks around it allowed) as one finite decimal number,
// read the same whatever the locale; nothing for any other text.
std::optional<double> KoParseFiniteNumber(const std::string& text);

// The number of an accepted text; nothing for any other text.
std::optional<double> KoAcceptAmount(const KoAmountRule& rule, const std::string& text);

// Flatten Amplitude's entry: false when it is no number; otherwise true with
// the level in dB (which the command itself may refuse, with its sentence),
// or no level (a blank text) for each partial's mean.
bool KoAcceptFlattenLevel(const std::string& text, std::optional<float>& levelDb);

// Whether the Speed submenu's Other... item carries the check mark: the
// speed (1 / the engine's time-stretch factor) is none of the listed 1x,
// 2x, 0.5x, 0.25x and 0.125x.
bool KoIsOtherSpeed(double speed);

// Set View Range...: the time range (seconds) and frequency range (Hz) the
// view zooms and scrolls to, within its own zoom limits.
struct KoViewRange {
    double startTime = 0;
    double endTime = 0;
    double lowFrequency = 0;
    double highFrequency = 0;
};

// The dialog's four fields, in order: start time, end time, lowest and
// highest frequency.
struct KoViewRangeField {
    const char* label;
    const char* units;
};
constexpr const char* kSetViewRangeTitle = "Set View Range";
extern const KoViewRangeField kViewRangeFields[4];

struct KoViewRangeTexts {
    std::string startTime, endTime, lowFrequency, highFrequency;
};

// What the fields show for the range the view shows now: seconds to three
// decimals, hertz to one.
KoViewRangeTexts KoViewRangeTextsOf(const KoViewRange& range);

// The range the texts ask for: every field accepted, times from 0 up with
// the start before the end, frequencies from 0 Hz up with the lowest below
// the highest. Nothing otherwise.
std::optional<KoViewRange> KoAcceptViewRange(const KoViewRangeTexts& texts);
