#include "decoders/fastlinear/frame_reader.h"

#include <algorithm>

#include "decoders/fastlinear/scan/grid_repair.h"
#include "decoders/fastlinear/scan/outline.h"

namespace kestro::fld {
namespace {

// Where an edge lies in the image. The two ends of the line are no edges of a symbol.
Point PointOfEdge(const ScanLine& line, std::span<const int> edges, int edge) {
  const int position = edges[std::max(1, std::min(edge, static_cast<int>(edges.size()) - 2))];
  const int length = edges.back();
  return (line.end * position + line.start * (length - position) + Point{length / 2, length / 2}) / length;
}

}  // namespace

FrameReader::Progress FrameReader::ReadSampledLine(const ScanLine& line) {
  const std::span<const int> edges =
      buffers_.edgeFinder.Find(buffers_.samples, image_.edgePolarity == EdgePolarity::DarkOnLight);
  const LineReading reading = lineReader_.Read(Elements(edges));
  if (!reading.symbol) return reading.partial ? Progress::Partial : Progress::None;

  latest_.symbol = *reading.symbol;
  if (!confirmation_.Confirm(latest_.symbol, line)) return Progress::Unconfirmed;

  // The line alone would not do as an outline: it may pass by the aim window although the bars cover it.
  const Extent extent = latest_.symbol.extent;
  latest_.corners = TraceOutline(image_, PointOfEdge(line, edges, extent.first), PointOfEdge(line, edges, extent.last));
  return Progress::Complete;
}

// Alternately on either side. Lines outside the image make no progress, which ends the search at the latest.
FrameReader::Progress FrameReader::ReadParallelLines(const ScanLine& first, Point direction) {
  constexpr int kMaxBarrenLines = 3;
  const Point pitch{-direction.y >> 10, direction.x >> 10};
  int barrenLines = 0;
  for (int place = 1; barrenLines < kMaxBarrenLines; place = place > 0 ? -place : 1 - place) {
    const Point offset = pitch * place;
    const auto line = SampleLine(image_, {first.start + offset, first.end + offset}, buffers_.samples);
    const Progress progress = line ? ReadSampledLine(*line) : Progress::None;
    if (progress == Progress::Complete) return progress;
    barrenLines = progress == Progress::None ? barrenLines + 1 : 0;
  }
  return Progress::None;
}

std::optional<LocatedSymbol> FrameReader::Read(Point centre, Point direction, const Text* unwanted) {
  if (image_.gridPixelRepair) centre = SnapBetweenGridPixels(centre);
  const ScanLine first = SampleThroughCentre(image_, centre, direction, buffers_.samples);
  Progress progress = ReadSampledLine(first);
  if (progress == Progress::Unconfirmed && unwanted && latest_.symbol.text == *unwanted) return std::nullopt;
  if (progress == Progress::Partial || progress == Progress::Unconfirmed)
    progress = ReadParallelLines(first, direction);
  if (progress != Progress::Complete) return std::nullopt;
  return latest_;
}

}  // namespace kestro::fld
