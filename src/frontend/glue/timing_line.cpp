/*
 * Prints one console line per frame, piece by piece. The constructor writes the capture values and
 * starts the frame's clock, BeginStep and EndStep enclose each engine's run and add its column,
 * and one of the two Close methods writes the totals and the line break. Steps must not overlap,
 * because they share a single start time.
 */
#include "frontend/glue/timing_line.h"

#include <algorithm>
#include <string>

#include "base/console.h"

namespace kestro {
namespace {

struct Column {
  Engine engine;
  char letter;
};

// The order is that of the printed columns, and CloseDecoded relies on it to find the engines
// after the one that decoded.
constexpr Column kColumns[] = {
    {Engine::FastLinear, 'F'}, {Engine::Corvexa, 'A'}, {Engine::Qvo, 'I'}, {Engine::Integrated, 'M'}};

// The engine must have a row: callers use the result without comparing it with the end of the
// table.
const Column* ColumnOf(Engine engine) { return std::ranges::find(kColumns, engine, &Column::engine); }

void PrintColumn(const Column& column, double ms) { ConsolePrint(", %c: %-5.1f", column.letter, ms); }

// Counts processor time of the whole process, so time spent waiting doesn't show.
double ProcessorMsSince(std::clock_t start) {
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

const char* EnhancedMark(bool enhanced) { return enhanced ? "Enhanced!" : ""; }

}  // namespace

TimingLine::TimingLine(const DecodeRequest& request, bool showsData)
    : request_(request), on_(DebugOutput()), showsData_(showsData) {
  if (!on_) return;
  decodeStart_ = std::clock();
  const CaptureMeasures& capture = request.capture;
  ConsolePrint("-- %2d -- df= %-2u, exp= %-5d, gain= %-2d, tvalue= %d, contrast= %d ", request.frameIndex,
               request.engines.Mask(), capture.exposure, capture.gain, capture.target, capture.brightness);
}

void TimingLine::BeginStep(Engine engine) {
  tried_.Add(engine);
  if (on_) stepStart_ = std::clock();
}

void TimingLine::EndStep(Engine engine, const FrameMeasures& measures) const {
  if (!on_) return;
  if (engine == Engine::FastLinear) ConsolePrint(", energy= %-6d, motion= %-6d", measures.energy, measures.motion);
  PrintColumn(*ColumnOf(engine), ProcessorMsSince(stepStart_));
}

void TimingLine::CloseDecoded(Engine engine, const ResultArray& results, bool enhanced) const {
  if (!on_) return;
  std::for_each(ColumnOf(engine) + 1, std::end(kColumns), [](const Column& column) { PrintColumn(column, 0); });
  const double timeUsed = ProcessorMsSince(decodeStart_);
  ConsolePrint(engine == Engine::FastLinear ? ", TD= %2u, timeused: %-5.1f(ms)" : ", TD= %-2u, timeused:%-5.1f(ms)",
               tried_.Mask(), timeUsed);
  const ByteView data = results.First().data;
  // The copy gives %s a terminated string. Data with a zero byte are shown only up to it, while
  // the size printed before them is the full one.
  const std::string shown(showsData_ ? AsText(data) : "");
  ConsolePrint(", Total: %-5.1f(ms),[%d,%zu, %s]%s ----%c decoded----%s\r\n", TotalMs(timeUsed), results.Count(),
               data.size(), shown.c_str(), engine == Engine::Integrated ? ":" : "", ColumnOf(engine)->letter,
               EnhancedMark(enhanced && engine == Engine::Integrated));
}

void TimingLine::CloseUndecoded(bool enhanced) const {
  if (!on_) return;
  const double timeUsed = ProcessorMsSince(decodeStart_);
  ConsolePrint(", TD= %-2u, timeused: %-5.1f(ms), Total: %-5.1f(ms) %s\r\n", tried_.Mask(), timeUsed, TotalMs(timeUsed),
               EnhancedMark(enhanced));
}

// With a trigger time this is elapsed time since the press, waiting included, so it can be well
// above the processor time. Without one it repeats the time used.
double TimingLine::TotalMs(double timeUsedMs) const {
  const auto& pressed = request_.capture.triggerPressed;
  if (!pressed) return timeUsedMs;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *pressed).count();
}

}  // namespace kestro
