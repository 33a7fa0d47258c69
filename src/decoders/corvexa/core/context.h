// Everything that the engine remembers. Each stage and each family of readers has one struct here, declared beside
// its code; what a reset must clear of it is listed in CvxResetDecodeState.
#pragma once

#include <memory>
#include <utility>

#include "decoders/corvexa/core/adaptive.h"
#include "decoders/corvexa/core/append_store.h"
#include "decoders/corvexa/core/bit_image.h"
#include "decoders/corvexa/core/history.h"
#include "decoders/corvexa/core/menu.h"
#include "decoders/corvexa/core/regions.h"
#include "decoders/corvexa/core/result.h"
#include "decoders/corvexa/corvexa.h"
#include "decoders/corvexa/linear/codeword_store.h"
#include "decoders/corvexa/linear/databar/databar_state.h"
#include "decoders/corvexa/linear/records/fruitless_lines.h"
#include "decoders/corvexa/linear/scan_state.h"
#include "decoders/corvexa/linear/upc/upc.h"
#include "decoders/corvexa/lines/line_state.h"
#include "decoders/corvexa/matrix/aztec/sampling_state.h"
#include "decoders/corvexa/matrix/reed_solomon.h"
#include "decoders/corvexa/probe/aim_probe.h"
#include "decoders/corvexa/report/report_state.h"
#include "decoders/corvexa/stacked/micropdf/state.h"
#include "decoders/corvexa/stacked/pdf417/state.h"
#include "decoders/corvexa/twod/completion/row_history.h"
#include "decoders/corvexa/twod/search_state.h"

namespace kestro {

// How positions and pixels are understood. Readers change it, under a CvxFrameGuard.
struct CvxSamplingFrame {
  int fractionBits = 0;  // of a CvxPoint
  int light = 0;         // the class of a light pixel
  int dark = 1;
  CvxThresholds thresholds = CvxThresholds::Primary;
};

// Where a matrix reader is sampling, and the reach of the module probe around it.
struct CvxProbeFrame {
  CvxPoint point;
  CvxPoint u;
  CvxPoint v;
};

// How often each of the costly ways of reading may still be tried.
struct CvxAllowances {
  int pdf417Areas = 5;
  int microPdfSweeps = 5;
  int stackedRows = 10;
  int moduleProfiles = 10;
  int dataBarRows = 8;  // a page of bar-like print can make every traced outline look like a row of a DataBar
};

// Set anew for every image.
struct CvxImageState {
  bool aimLineRead = false;     // the aim-point probe has read its line, so the search skips it
  bool fastRead = false;        // the aim-point probe is running
  bool delivering = false;      // processResult is running
  bool readAsDots = false;      // the result comes from the dot-lattice reader
  bool stackedOutline = false;  // a stacked reader has set the outline, so the linear scan leaves it

  CvxAllowances allowances;
  int dotLatticeTries = 0;
};

// Milliseconds, for the timing text.
struct CvxTimes {
  uint32_t decodeStart = 0;
  uint32_t imageStart = 0;
  uint32_t lastPoll = 0;
  uint32_t locator = 0;
  int images = 0;
};

// The numbers appear in the settings dump.
enum class CvxRequestType {
  GreyLine = 2,
  Edges = 3,
  Image = 4,
  ModeLine = 5,
  BlurredLine = 8,
  Elements = 9,
  DirectLine = 12
};

// The outermost request, for the settings dump.
struct CvxGivenRequest {
  CvxRequestType type = CvxRequestType::Image;
  int length = 0;  // of a line
  bool darkOnLight = true;
  CvxImage image;
};

// What belongs to one request. The aim-point probe has a second one, so that it leaves no trace in the search's.
struct CvxContextHead {
  explicit CvxContextHead(int lineCapacity) : line(lineCapacity) {}

  CvxImage image;  // cut to the decode box
  Point boxOrigin;
  Point aim;  // pixels of `image`
  CvxSamplingFrame frame;
  CvxProbeFrame probe;

  CvxLineState line;
  CvxLinearState linear;
  CvxCodewordStore codewords;

  MxResult result;
  CvxOutline outline;
  uint8_t statusCharacter = '0';
};

struct CorvexaContext : CvxContextHead {
  CorvexaContext(int frameWidth, int frameHeight);

  int width;  // of the largest image
  int height;
  CvxMenu menu;
  CvxCallbacks host;
  bool hasClock = false;
  Bytes defaultFile;

  int depth = 0;  // requests in progress
  CvxGivenRequest given;
  Image mirrored;
  CvxImageState perImage;
  CvxTimes times;
  std::optional<uint32_t> timeBoxStart;
  int stripIndex = 0;
  int linesToKeepEdgeParams = 0;  // so that the next lines are read as the last one was
  int qrSweepAllowance = 0;       // deliveries for which a QR Code is still expected

  CvxAdaptiveEnables enables;
  CvxReadHistory history;
  CvxAppendStore appended;
  CvxPairTiming pair;
  CvxRegions regions;
  CvxBitImage bits;
  CvxSearchState search;
  CvxRsCounts rs;
  CvxReportState quality;
  CvxAimProbeState aimProbe;
  std::unique_ptr<CvxContextHead> secondary;

  // The readers' own, in alphabetical order.
  CvxAztecState aztec;
  CvxDataBarState dataBar;
  records::FruitlessLines fruitlessLines;
  cvx_micropdf::State microPdf;
  cvx_pdf417::State pdf417;
  CvxRowHistory stackedRows;
  CvxUpcHalfStore upcHalves;

  bool Is2D() const { return height > 1; }
  const ImageView& View() const { return image.view; }
  uint32_t Now() const { return host.milliSecondTimer(); }
  void FeedTheDog() const { host.feedTheDog(); }
  CvxPermission MayContinue() const;
  bool Stopped() const { return MayContinue() == CvxPermission::Stop; }
};

// Whether any of the cvx_class bits is to be searched in this image.
inline bool CvxSymbologyEnabled(const CorvexaContext& ctx, uint32_t classes) {
  return !ctx.Is2D() || ctx.enables.Enabled(ctx.menu, classes);
}

// Puts a variable back when the scope ends.
template <typename T>
class CvxRestore {
 public:
  explicit CvxRestore(T& variable) : variable_(variable), saved_(variable) {}
  CvxRestore(T& variable, T meanwhile) : variable_(variable), saved_(std::exchange(variable, std::move(meanwhile))) {}
  CvxRestore(const CvxRestore&) = delete;
  CvxRestore& operator=(const CvxRestore&) = delete;
  ~CvxRestore() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

using CvxFrameGuard = CvxRestore<CvxSamplingFrame>;

}  // namespace kestro
