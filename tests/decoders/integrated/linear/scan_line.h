// One scan wrapper by hand on the row or column through a frame's centre, its crossings at the middle grey: for
// testing a wrapper alone, which the dispatcher would run among others.
#pragma once

#include <string>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "support/frames.h"

namespace kestro::testing_linear {

class ScanLineRig {
 public:
  ScanLineRig() {
    IntgEngineInit();
    IntgEngineSettings().SetEngineDefaults();
    IntgEngineSettings()[IntgSetting::RegisterOnly] = 0;
    IntgGlobal().currentRequest = {};  // no host to poll: a decode through the instance may have left its own
    ctx.params = &request;
  }
  ~ScanLineRig() {
    IntgGlobal().image = nullptr;
    IntgEngineSettings().SetEngineDefaults();
  }

  // The texts the wrapper's decoder reported.
  std::vector<std::string> Scan(Image& frame, IntgLineDirection direction, IntgScanWrapper wrapper) {
    std::span<uint8_t> pixels = frame.Pixels();
    ctx.image = IntgWholeImage(pixels.data(), kFrameWidth, kFrameHeight, kFrameWidth);
    IntgGlobal().image = &ctx.image;
    ctx.reported.clear();
    ctx.candidates.Clear();
    ctx.foundRegions.Clear();
    const bool row = direction == IntgLineDirection::Horizontal;
    const int length = row ? kFrameWidth : kFrameHeight;
    const auto grey = [&](int i) { return row ? frame.At(i, kFrameHeight / 2) : frame.At(kFrameWidth / 2, i); };
    constexpr int kMiddleGrey = 125;
    std::vector<int16_t> entries(kIntgEdgeSentinels, kIntgEdgeSentinel);
    entries.push_back(0);
    bool dark = false;
    for (int i = 0; i < length; ++i) {
      if ((grey(i) < kMiddleGrey) != dark) {
        dark = !dark;
        entries.push_back(static_cast<int16_t>(i));
      }
    }
    if ((entries.size() - kIntgEdgeSentinels) % 2 == 1) entries.push_back(static_cast<int16_t>(length - 1));
    ctx.line = {.origin = row ? Point{0, kFrameHeight / 2} : Point{kFrameWidth / 2, 0},
                .position = row ? kFrameHeight / 2 : kFrameWidth / 2,
                .direction = direction};
    const auto crossings = static_cast<uint32_t>(entries.size() - kIntgEdgeSentinels - 1);
    wrapper(entries.data() + entries.size(), IntgEdgePairs(crossings), ctx);
    std::vector<std::string> texts;
    for (const IntgReportedResult& r : ctx.reported) texts.emplace_back(AsText(r.data));
    return texts;
  }

  IntgDecodeParams request;
  IntgDecodeContext ctx;
};

}  // namespace kestro::testing_linear
