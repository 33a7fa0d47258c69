// Reads one frame: a first scan line, and parallel ones for as long as they bring a symbol closer.
#pragma once

#include <optional>

#include "decoders/fastlinear/line/confirmation.h"
#include "decoders/fastlinear/line/line_reader.h"
#include "decoders/fastlinear/scan/scan_line.h"
#include "imaging/bars/edge_finder.h"

namespace kestro::fld {

// Working memory, kept from frame to frame only so that it need not be made anew.
struct LineBuffers {
  Samples samples;
  bars::EdgeFinder edgeFinder;
};

struct LocatedSymbol {
  Symbol symbol;
  Quad corners;
};

class FrameReader {
 public:
  FrameReader(const FldImage& image, const Settings& settings, LineBuffers& buffers)
      : image_(image), buffers_(buffers), lineReader_(settings) {}

  // Gives up at once when the first line reads `unwanted`, if that is not null.
  std::optional<LocatedSymbol> Read(Point centre, Point direction, const Text* unwanted);

 private:
  enum class Progress { None, Partial, Unconfirmed, Complete };

  Progress ReadSampledLine(const ScanLine& line);
  Progress ReadParallelLines(const ScanLine& first, Point direction);

  const FldImage& image_;
  LineBuffers& buffers_;
  LineReader lineReader_;
  Confirmation confirmation_;
  LocatedSymbol latest_;
};

}  // namespace kestro::fld
