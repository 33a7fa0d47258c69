// Decoding one grey profile: the three edge methods that alternate from line to line, the second element path from
// derivative peaks, and the step every line decode ends with.
#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/line/profile_edges.h"
#include "decoders/qvo/linear/line/sampling.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

// A profile below this length returns from Run before the method counter moves and before the
// codeword hint is used up, so both carry over to the next line.
constexpr int kShortestProfile = 50;  // samples
constexpr uint32_t kLeastActivity = 400;
constexpr int kLeastElementsForRetry = 21;
constexpr int32_t kWideCodewordHint = 60;    // samples: this line and the next five use the half-sample method
constexpr int32_t kNarrowCodewordHint = 29;  // samples: the next line uses the quarter-sample method
constexpr uint16_t kWideSymbolColumns = 14;  // data columns: beyond them every line uses the quarter-sample method
constexpr int kEngineModelShifted = 14;

// Line statuses of parts continued elsewhere and of partial reads.
constexpr int kPartContinues = -254;
constexpr int kComponentContinues = -253;
constexpr int kOtherPartial = -255;
constexpr int kMostPartialRows = 31;  // a PDF417 partial line's status is minus its codewords read, up to this

// Kinds that end the profile: the method that sees one hands it to Finish and no further method
// runs. Other kinds, such as characters without a symbol, let the line go on to the next method.
bool FinalKind(QvoResultKind kind) {
  switch (uint8_t(kind)) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
      return true;
    default:
      return false;
  }
}
// Narrower than FinalKind, and used for the second path alone: a partial kind from derivative
// peaks does not end the line.
bool DecodedKind(QvoResultKind kind) { return kind == QvoResultKind::Decoded || uint8_t(kind) == 7; }

// Lives for one profile and leaves what it read in engine.result. `record` may be null, in which
// case neither the scan span nor the positions are passed on. A nonzero `mode` keeps the line to
// binarised elements: in none of the methods is SecondPath then reached.
struct ProfileDecode {
  QvoEngine& engine;
  std::span<const uint8_t> profile;
  QvoSegmentDecodeRecord* record;
  uint32_t mode;
  uint32_t& postalRun;

  QvoSymbolResult& Result() { return engine.result; }
  bool SecondPathAllowed() const {
    return engine.lineScan.secondPathOption != 0 && !(engine.reread.live.lineFlags & reread_line::kNoSecondPath);
  }

  // Gives the PDF417 row stage the span between the symbol's side lines, in this method's line positions (the
  // products kept to 16 bits, as the stage takes them).
  void GiveScanSpan(int factor) {
    if (!record) return;
    QvoPdf417SetScanSpan(engine, uint16_t(record->spanStart * factor), uint16_t(record->spanEnd * factor));
  }

  // Decodes the element buffer of a binarisation.
  void DecodeElements(uint16_t firstColour) {
    // The widths are whatever the last QvoBinarizeProfile left in engine.elements, so that call
    // must come directly before. The two null pointers stand where the second path passes offsets
    // and levels.
    const QvoElementLine line{std::span<const uint16_t>(engine.elements.widths.data(), engine.elements.count), nullptr,
                              nullptr, firstColour};
    QvoDecodeElementLine(engine, false, line, engine.elements.passWord != 0, engine.lineScan.lineMode);
  }

  // The elements from derivative peaks; true when they decoded.
  bool SecondPath(int edgeMode) {
    if (!SecondPathAllowed()) return false;
    // The returned widths point into the shared edge buffers, so the decode below has to finish
    // before another profile is cut.
    const QvoEdgeLine edges = QvoEdgeElementLine(engine, profile, edgeMode);
    if (edges.line.widths.empty()) return false;
    // The flags are switched to the edge decoders for this one decode and then put back. Without
    // the restore, a later binarised decode of the line would run with the module loop and stacked
    // rows turned off.
    const uint8_t saved = engine.scanPass.flags;
    engine.scanPass.flags = uint8_t((saved & ~(scan_pass_flag::kModuleLoop | scan_pass_flag::kStackedRows)) |
                                    scan_pass_flag::kEdgeDecoders);
    QvoDecodeElementLine(engine, false, edges.line, engine.elements.passWord != 0, engine.lineScan.lineMode);
    engine.scanPass.flags = saved;
    return DecodedKind(Result().kind);
  }

  // `factor` is the number of line positions per profile sample: 2 after MethodA, 4 after MethodB,
  // 1 after MethodC. Lines from the second path are finished with 1 whatever method came before.
  int Finish(int factor, QvoEdgeMethod method) {
    QvoSymbolResult& result = Result();
    QvoLineGeometry& geometry = engine.lineGeometry;
    geometry.startPosition = result.geometry.corners[0].x;
    geometry.endPosition = result.geometry.corners[1].x;
    // Rounds a line position to the nearest sample and counts from 1, so that 0 can mean no
    // position. At factor 2, position 7 gives (7 + 1) / 2 = 4 and is stored as 5; at factor 4,
    // position 1 rounds to 0 and stays 0.
    const auto toSample = [factor](int position) {
      const int index = (position + factor / 2) / factor;
      return index != 0 ? index + 1 : 0;
    };
    if (record) {
      record->startIndex = toSample(geometry.startPosition);
      record->endIndex = toSample(geometry.endPosition);
      // The record's row direction is overwritten only by a valid one, so a line without a
      // direction keeps what an earlier line stored.
      if (result.symbology == qvo_id::kPdf417 && result.rowDirection.valid != 0) {
        record->rowDirectionValid = result.rowDirection.valid;
        record->rowDirectionX = result.rowDirection.x;
        record->rowDirectionY = result.rowDirection.y;
      }
    }
    geometry.firstPartFlag = result.firstPartFlag;
    geometry.interpolation = factor;
    geometry.edgeMethod = uint32_t(method);
    switch (uint8_t(result.kind)) {
      case 1:
      case 6:
      case 7:
        engine.lineMethod.codewordWidthHint = 0;
        return result.dataLength;
      case 4:
        return kPartContinues;
      case 5:
        return kComponentContinues;
      default:
        return result.symbology == qvo_id::kPdf417 && result.kind == QvoResultKind::StackedRows ? Pdf417Partial(factor)
                                                                                                : kOtherPartial;
    }
  }

  // Minus the codewords a PDF417 line read; the next lines' method follows its codeword width.
  int Pdf417Partial(int factor) {
    // The width is brought to samples, since the next line may use another factor. A codeword 130
    // positions wide at factor 2 gives a hint of 65, above 60, which sends the next line to the
    // half-sample method.
    const QvoPdf417RowState& rows = QvoPdf417RowStateOf(engine);
    engine.lineMethod.codewordWidthHint = rows.codewordWidth / std::max(factor, 1);
    // The status lies between -1 and -31. It can be confused neither with 0, for nothing read, nor
    // with the codes from -253 down.
    return -std::clamp<int>(rows.rowsOnLine, 1, kMostPartialRows);
  }

  // A line that read characters but no symbol counts as bar-code-like.
  void CountPartial() {
    if (Result().kind == QvoResultKind::CharactersOnly) ++engine.lineScan.partialResultCount;
  }

  int Run();
  int MethodA(int& factor);
  int MethodB();
  int MethodC();
  int LastSecondPath(QvoEdgeMethod method);
};

constexpr int kContinue = 0x7FFFFFFF;  // no outcome yet: go on with the next method

// Too little activity returns 0, which ends the whole line and not just this method. With a
// nonzero mode the answer is still kContinue, unlike in the other two methods, because Run may yet
// try MethodC on the same line.
int ProfileDecode::MethodA(int& factor) {
  if (QvoInterpolateHalf(engine, profile) < kLeastActivity) return 0;
  factor = 2;
  const uint16_t firstColour = QvoBinarizeProfile(engine, 2);
  GiveScanSpan(2);
  DecodeElements(firstColour);
  if (FinalKind(Result().kind)) return Finish(2, QvoEdgeMethod::HalfSample);
  CountPartial();
  if (mode != 0) return kContinue;
  if (SecondPath(2)) return Finish(1, QvoEdgeMethod::HalfSample);
  return kContinue;
}

// Runs only after MethodA has failed on the same line. It works on smoothed samples without
// interpolation, so line positions are profile samples and the factor is 1.
int ProfileDecode::MethodC() {
  if (QvoSmoothProfile(engine, profile) < 1) return 0;
  const uint16_t firstColour = QvoBinarizeProfile(engine, 2);
  GiveScanSpan(1);
  DecodeElements(firstColour);
  if (FinalKind(Result().kind)) return Finish(1, QvoEdgeMethod::Smoothed);
  CountPartial();
  if (mode != 0) return 0;
  if (SecondPath(1)) return Finish(1, QvoEdgeMethod::Smoothed);
  return kContinue;
}

// Interpolation gives four positions per sample, and the scan span and the final positions are
// scaled to match. No other binarised method follows, so a nonzero mode ends the line here with 0.
int ProfileDecode::MethodB() {
  if (QvoInterpolateQuarter(engine, profile) < kLeastActivity) return 0;
  const uint16_t firstColour = QvoBinarizeProfile(engine, 4);
  GiveScanSpan(4);
  DecodeElements(firstColour);
  if (FinalKind(Result().kind)) return Finish(4, QvoEdgeMethod::QuarterSample);
  CountPartial();
  if (mode != 0) return 0;
  if (SecondPath(3)) return Finish(1, QvoEdgeMethod::QuarterSample);
  return kContinue;
}

// The line keeps the edge method that cut it last.
int ProfileDecode::LastSecondPath(QvoEdgeMethod method) {
  if (SecondPath(2)) return Finish(1, method);
  return 0;
}

// Returns the data length of a complete read, a negative status for a partial one, or 0 for
// nothing.
int ProfileDecode::Run() {
  postalRun = 0;
  // Cleared for each line, so when SecondPathAllowed and the retry test below find the flag set,
  // it was set during this line's own decodes.
  engine.reread.live.lineFlags &= uint8_t(~reread_line::kNoSecondPath);
  if (profile.size() < size_t(kShortestProfile)) return 0;
  QvoLineMethodState& method = engine.lineMethod;
  // Left alone, the counter runs 0, 1, 2, which means one half-sample line and then two
  // quarter-sample lines. Values below 1 select MethodA, so -5 holds it for this line and for the
  // five on which the counter climbs to 0.
  if (++method.edgeMethodCounter > 2) method.edgeMethodCounter = 0;
  const int32_t hint = method.codewordWidthHint;
  if (hint > kWideCodewordHint)
    method.edgeMethodCounter = -5;
  else if ((hint >= 1 && hint <= kNarrowCodewordHint) || QvoPdf417RowStateOf(engine).dataColumns > kWideSymbolColumns)
    method.edgeMethodCounter = 1;
  // A hint steers one line. It comes back only if this line again reads part of a PDF417 symbol.
  method.codewordWidthHint = 0;

  int outcome = 0;
  if (method.edgeMethodCounter < 1) {
    int factor = 2;
    outcome = MethodA(factor);
    if (outcome != kContinue) return outcome;
    // Smoothing is tried only when the line has enough elements to hold a symbol and no decode has
    // set the flag against further attempts.
    const bool retry = engine.elements.count >= uint32_t(kLeastElementsForRetry) &&
                       !(engine.reread.live.lineFlags & reread_line::kNoSecondPath);
    if (!retry) return mode != 0 ? 0 : LastSecondPath(QvoEdgeMethod::HalfSample);
    outcome = MethodC();
    if (outcome != kContinue) return outcome;
    return LastSecondPath(QvoEdgeMethod::Smoothed);
  }
  outcome = MethodB();
  if (outcome != kContinue) return outcome;
  return LastSecondPath(QvoEdgeMethod::QuarterSample);
}

}  // namespace

// Returns Run's outcome; the decoded data itself is in engine.result. `postalRun` is set to 0 even
// for a profile that is too short.
int QvoDecodeProfile(QvoEngine& engine, std::span<const uint8_t> profile, QvoSegmentDecodeRecord* record, uint32_t mode,
                     uint32_t& postalRun) {
  ProfileDecode decode{engine, profile, record, mode, postalRun};
  return decode.Run();
}

int QvoSharpenAndDecode(QvoEngine& engine, std::span<const uint8_t> profile, QvoSegmentDecodeRecord* record,
                        uint32_t mode, uint32_t& postalRun) {
  auto& sharpened = QvoLinear(engine).lineBuffers.sharpened;
  // A profile longer than the buffer is cut to the buffer's length.
  const int n = int(std::min(profile.size(), sharpened.size()));
  constexpr int kReach = 5;
  // Taps summing to 128.
  constexpr std::array<int, kReach + 1> kTaps = {368, 18, -101, 17, -25, -29};
  for (int i = 0; i < n; ++i) {
    // The filter needs five neighbours on each side, so the outer five samples are copied
    // unchanged. A profile of ten samples or fewer is copied whole.
    if (i < kReach || i >= n - kReach) {
      sharpened[size_t(i)] = profile[size_t(i)];
      continue;
    }
    int sum = kTaps[0] * profile[size_t(i)];
    for (int k = 1; k <= kReach; ++k) sum += kTaps[size_t(k)] * (profile[size_t(i - k)] + profile[size_t(i + k)]);
    // An even area keeps its grey: at 100 the sum is 12800, and (12800 + 64) >> 7 is 100. A lone
    // sample of 100 on black would reach 288, and its second neighbours would fall below 0, hence
    // the clamp.
    sharpened[size_t(i)] = uint8_t(std::clamp((sum + 64) >> 7, 0, 255));
  }
  return QvoDecodeProfile(engine, std::span<const uint8_t>(sharpened.data(), size_t(n)), record, mode, postalRun);
}

// The return value is 0 on both paths; callers read the outcome from engine.result.kind.
int QvoDecodeElementLine(QvoEngine& engine, bool discardPartials, const QvoElementLine& line, bool keep,
                         uint8_t lineMode) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoSymbolResult& result = engine.result;
  if (discardPartials) QvoResetPartialReads(engine);
  QvoElementLine installed = line;
  if (engine.api.engineModel == kEngineModelShifted && !line.widths.empty()) {
    // This model's element lists start one element late: the last width comes round to the front.
    auto& shifted = linear.shiftedWidths;
    // One entry is kept free for the width put in front. Widths 5, 7, 9 become 9, 5, 7, 9, and the
    // first colour flips because the line now starts one element earlier.
    const size_t n = std::min(line.widths.size(), shifted.size() - 1);
    shifted[0] = line.widths[n - 1];
    std::copy_n(line.widths.begin(), n, shifted.begin() + 1);
    installed.widths = std::span<const uint16_t>(shifted.data(), n + 1);
    installed.firstColour = line.firstColour ? 0 : 1;
  }
  QvoInstallScanLine(engine, installed, result);
  runLinearScanLine(engine, result, lineMode);
  // A read rejected by its own check leaves here, before QvoAfterLineDecode, so it never enters
  // the re-read comparison or the held parts.
  if (result.kind == QvoResultKind::Decoded && result.dataLength != 0 && result.postCheck &&
      result.postCheck(engine, result) == 0) {
    result.kind = QvoResultKind::None;
    return 0;
  }
  QvoAfterLineDecode(engine, keep || engine.api.readerMode != QvoReaderMode::Imager, result);
  return 0;
}

void QvoAfterLineDecode(QvoEngine& engine, bool rereadCheck, QvoSymbolResult& result) {
  engine.reread.live.lineFlags &= uint8_t(~reread_line::kAfterLine);
  if (engine.api.engineModel != kEngineModelShifted) {
    // The live state is copied before the check runs, so the comparison holds the state as this
    // line left it.
    engine.reread.comparison = engine.reread.live;
    QvoRereadCheck(engine, rereadCheck, result);
    if (result.kind == QvoResultKind::Decoded) QvoHeldPartUpdate(engine, result);
  }
  QvoRereadStampResult(engine, result);
  // Stamp and mode are taken from the kind as it stands here. The second check and the suppress
  // option below may still turn it into None.
  QvoRereadSetMode(engine, uint32_t(result.kind));
  if (result.kind == QvoResultKind::Decoded && result.secondPostCheck && result.secondPostCheck(engine, result) == 0)
    result.kind = QvoResultKind::None;
  // With direction -1, `data` points at the highest address and the text runs downwards. For 5
  // characters at p, the bytes p - 4 to p are reversed in place and `data` moves to p - 4, so
  // later readers can go forwards.
  if (result.kind == QvoResultKind::Decoded && result.direction == -1 && result.data && result.dataLength > 0) {
    uint8_t* first = result.data - (result.dataLength - 1);
    std::reverse(first, result.data + 1);
    result.data = first;
    result.direction = 1;
    if (result.dataForm == QvoDataForm::Command) {
      result.rawData = first;
      result.rawDirection = 1;
    }
  }
  if (result.optionFlags & result_option::kSuppress) result.kind = QvoResultKind::None;
}

}  // namespace kestro::qvo
