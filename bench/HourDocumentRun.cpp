#include "HourDriver.h"
#include "HourProbes.h"
#include "HourSteps.h"

#include "KoAudioCapture.h"
#include "KoSynthTestUtil.h"

#include "app/KoApp.h"
#include "appkit/KoCommandIds.h"
#include "document/KoDocument.h"
#include "synth/SynthModel.h"
#include "view/KoScroller.h"
#include "view/KoView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRepaints = 3;  // each zoom is timed this often, the median reported
constexpr size_t kPrimingFrames = 2304;  // the silence PortAudio plays first on the null device

// The set's own storage: every partial's object and the rows it has room
// for, and its entry in the set's pointer array (allocator overhead left out).
double StorageBytes(const Ko_ParSet& set)
{
    double bytes = double(set.PartialCount()) * sizeof(Ko_Par*);
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& partial = *set.Partial(i);
        bytes += sizeof(Ko_Par) + double(partial.storageCount) * partial.dataTypeCount * sizeof(float);
    }
    return bytes;
}

int64_t Breakpoints(const Ko_ParSet& set)
{
    int64_t points = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i)
        points += set.Partial(i)->PointCount();
    return points;
}

// Peak memory while opening may be 1.25 times the storage plus 200 MB.
std::string MemoryGoal(double storageMB)
{
    char goal[64];
    std::snprintf(goal, sizeof goal, "<= %.2f (1.25 + 200 MB)", 1.25 + 200.0 / storageMB);
    return goal;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The zoomed-out picture (Reset Zoom) and a 5 s stretch from the middle,
// each drawn afresh kRepaints times (the other zoom in between).
void TimeRepaints(KoHourSteps& steps, KoDocument* document)
{
    KoPaintClock clock(document->View());
    const float middle = 0.5f * (document->Partials()->minTime + document->Partials()->maxTime);
    std::vector<double> outPaint, outShown, inPaint, inShown;
    for (int i = 0; i < kRepaints; ++i) {
        double shown = -1;
        steps.probe.Step("zoomed-out repaint");
        outPaint.push_back(clock.TimeRepaint([&] { KoCommand(document, kCmdZoomReset); }, &shown));
        outShown.push_back(shown);
        steps.probe.Step("zoomed-in repaint");
        const float start = middle + 0.5f * float(i);
        inPaint.push_back(clock.TimeRepaint([&] { document->Scroller()->ShowRange(start, start + 5, 0, 5000); }, &shown));
        inShown.push_back(shown);
    }
    steps.probe.Pause();
    KoPrintFigure("zoomed-out repaint, paint handler", Median(outPaint), "ms", "< 100");
    KoPrintFigure("zoomed-out repaint, Reset Zoom to picture shown", Median(outShown), "ms");
    KoPrintFigure("zoomed-in repaint (5 s), paint handler", Median(inPaint), "ms", "< 16");
    KoPrintFigure("zoomed-in repaint (5 s), zoom to picture shown", Median(inShown), "ms");
}

// Playback from the marker set in the middle of the document: the time
// DoSynthRT takes and the time until the captured device has read the first
// sound, in ms (negative when no sound came).
struct PlaybackStart {
    double call = -1;
    double firstSound = -1;
};

PlaybackStart TimePlaybackStart(KoHourSteps& steps, KoDocument* document, const std::string& name)
{
    std::string ignored;
    KoAudioCapture& capture = *KoAudioCapture::Get(&ignored);  // opened by main
    capture.ReadFreely();
    const size_t mark = capture.Frames();
    document->SetMarkerTime(0.5f * (document->Partials()->minTime + document->Partials()->maxTime));
    steps.probe.Step(name);
    PlaybackStart times;
    const auto start = KoHourClock::now();
    document->DoSynthRT(false, true);
    times.call = KoMillisecondsSince(start);
    const bool sounded = KoBenchWaitFor(
        [&] { return capture.Frames() > mark + kPrimingFrames && !KoFromFirstSound(capture.Samples(mark)).empty(); },
        30);
    if (sounded)
        times.firstSound = KoMillisecondsSince(start);
    steps.probe.Pause();
    SynthModel::SynthStop(nullptr, false);
    KoBenchWaitFor([&] { return capture.Pending() == 0; }, 10);
    if (!sounded) {
        std::fprintf(stderr, "%s: no sound\n", name.c_str());
        steps.failed = true;
    }
    return times;
}

// The start in the middle of the hour beside the start of one 2 s partial,
// in the same run: what is left is the cost of the document's length.
void TimePlaybackStarts(KoHourSteps& steps, KoDocument* hour)
{
    const PlaybackStart hourStart = TimePlaybackStart(steps, hour, "playback start in the middle");
    auto one = std::make_unique<Ko_ParSet>(0, true);
    AddSteadyPartial(*one, 0.0f, 2.0f, 440.0f, 0.25f);
    one->UpdateTimeSet();
    KoDocument* small = KoDocument::CreateNewKoDocument();
    small->SetPartials(one, true);
    small->Show();
    KoBenchWaitFor([small] { return small->IsShownOnScreen(); }, 30);
    const PlaybackStart oneStart = TimePlaybackStart(steps, small, "playback start of one partial");
    small->Destroy();
    KoBenchYield();
    KoPrintFigure("playback start in the middle, DoSynthRT", hourStart.call, "ms");
    KoPrintFigure("playback start in the middle, to first sound read", hourStart.firstSound, "ms", "< 50");
    KoPrintFigure("playback start of one 2 s partial, to first sound read (reference)", oneStart.firstSound, "ms");
}

}

int KoRunHourDocument(const std::string& sdif)
{
    KoHourSteps steps;
    const double before = KoResidentMB();
    KoResetPeakResident();
    steps.probe.Step("Open");
    const auto start = KoHourClock::now();
    KoGetApp().DoOpen(sdif);
    const double openMs = KoMillisecondsSince(start);
    steps.probe.Pause();
    const double openPeak = KoPeakResidentMB();
    KoDocument* document = KoDocument::Windows().empty() ? nullptr : KoDocument::Windows().back();
    if (!document || document->Partials()->PartialCount() == 0) {
        std::fprintf(stderr, "%s did not open\n", sdif.c_str());
        return 1;
    }
    const Ko_ParSet& set = *document->Partials();
    const double storageMB = StorageBytes(set) / (1024.0 * 1024.0);
    const int64_t points = Breakpoints(set);
    KoPrintFigure("partials", set.PartialCount(), "");
    KoPrintFigure("breakpoints", double(points), "");
    KoPrintFigure("storage of the set (rows allocated + partial objects)", storageMB, "MB");
    KoPrintFigure("storage per breakpoint", storageMB * 1024.0 * 1024.0 / double(points), "bytes", "<= 20");
    KoPrintFigure("Open (File > Open path)", openMs, "ms");
    KoPrintFigure("resident before Open", before, "MB");
    KoPrintFigure("peak resident during Open", openPeak, "MB");
    KoPrintFigure("peak resident during Open over storage", openPeak / storageMB, "x", MemoryGoal(storageMB));
    KoBenchWaitFor([&] { return document->IsShownOnScreen(); }, 30);

    TimeRepaints(steps, document);
    steps.Timed("Select All", [&] { KoCommand(document, kCmdSelectAll); });
    steps.Timed("Transpose all by 1 semitone", [&] { steps.Transpose(document, "1"); });
    steps.Timed("Undo of Transpose", [&] { KoCommand(document, kCmdUndo); });
    TimePlaybackStarts(steps, document);
    const double resident = KoResidentMB();
    KoPrintFigure("resident with the document open", resident, "MB");
    KoPrintFigure("resident with the document open over storage", resident / storageMB, "x", "<= 1.5");
    steps.PrintGaps();

    document->SetDirty(false);
    document->Destroy();
    KoBenchYield();
    return steps.failed ? 1 : 0;
}
