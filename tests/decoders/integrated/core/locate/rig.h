// Runs one of the search's sub-engines alone through a decode session, with recording decoders behind the entries, so
// that a test sees exactly what a finder hands over.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "imaging/image.h"
#include "support/frames.h"

namespace kestro {

struct PointD {
  double x = 0;
  double y = 0;
};

inline double Distance(PointD a, PointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where a point of the artwork (its own pixels) lands in the frame, for a shot without tilt or mirror.
inline PointD ToFrame(const Artwork& artwork, const Shot& shot, PointD a) {
  const double scale = artwork.pixelsPerModule / shot.moduleSize;
  const double across = (a.x - artwork.image.Width() / 2.0) / scale;
  const double down = (a.y - artwork.image.Height() / 2.0) / scale;
  const double radians = shot.angle * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {shot.centre.x + across * c - down * s, shot.centre.y + across * s + down * c};
}

// The same for a position in modules.
inline PointD ModuleToFrame(const Artwork& artwork, const Shot& shot, PointD m) {
  return ToFrame(artwork, shot, {m.x * artwork.pixelsPerModule, m.y * artwork.pixelsPerModule});
}

// Every option word off: a test turns on what it looks for.
inline IntgDecodeParams NothingEnabled() {
  IntgDecodeParams request;
  for (IntgSymbologySlot* slot : {&request.pdf417Options,
                                  &request.code128Options,
                                  &request.code39Options,
                                  &request.itfOptions,
                                  &request.upcEanOptions,
                                  &request.codabarOptions,
                                  &request.postalOptions,
                                  &request.dataBarOptions,
                                  &request.compositeOptions,
                                  &request.code93Options,
                                  &request.stackedL1Options,
                                  &request.straight25TwoBarOptions,
                                  &request.straight25ThreeBarOptions,
                                  &request.msiOptions,
                                  &request.x1Options,
                                  &request.options36,
                                  &request.code11Options,
                                  &request.x2Options,
                                  &request.telepenOptions,
                                  &request.x5Options,
                                  &request.ocrOptions,
                                  &request.x9Options,
                                  &request.options43,
                                  &request.xcOptions,
                                  &request.xfOptions}) {
    *slot = kIntgSlotOff;
  }
  request.maxiCodeOptions = 0;
  request.qrOptions = 0;
  request.dataMatrixOptions = 0;
  request.aztecOptions = 0;
  request.hanXinOptions = 0;
  return request;
}

// What the host was told during the last decode, and after how many polls it says stop (never when negative).
inline std::vector<int> notifications;
inline int pollsBeforeStop = -1;

// Once it has said stop, the host keeps saying it.
inline int HostAnswer() {
  if (pollsBeforeStop < 0) return 1;
  if (pollsBeforeStop == 0) return kIntgHostStop;
  --pollsBeforeStop;
  return 1;
}

class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IntgEngineInit();
    IntgEntries() = {};
    notifications.clear();
    pollsBeforeStop = -1;
  }
  void TearDown() override {
    IntgEntries() = {};
    IntgGlobal().subEngines = {};
  }

  // One decode of the frame with only `subEngine` scheduled (and only if the request asks for it).
  IntgSessionStatus Decode(Image& frame, IntgDecodeParams request, const SubEngineTable& subEngine, int stride = 0) {
    IntgGlobal().subEngines = {};
    IntgGlobal().subEngines.scanPattern = &subEngine;
    IntgGlobal().subEngines.horizontalScan = &subEngine;
    IntgGlobal().subEngines.texture = &subEngine;
    IntgGlobal().subEngines.gridScan = &subEngine;
    request.pixels = frame.Pixels().data();
    request.width = frame.Width();
    request.height = frame.Height();
    request.stride = stride != 0 ? stride : frame.Width();
    request.centreX = request.width / 2;
    request.centreY = request.height / 2;
    request.onResult = [](const IntgResult&) {};
    request.mayContinue = HostAnswer;
    request.notify = [](int code) {
      notifications.push_back(code);
      return 1;
    };
    return IntgDecodeImage(request);
  }
};

}  // namespace kestro
