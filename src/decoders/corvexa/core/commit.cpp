/*
 * Takes a reader's result through a chain of stages and then acts on the state they leave: it
 * masks the symbol, announces progress or delivers the data to the host. A stage runs only while
 * the state is Read, so the first one to change it ends the chain. The order matters: a symbol
 * that is off aim gathers no votes, and only confirmed parts reach the append store. Delivery
 * sends every segment through the host's processResult and afterwards clears the decoding state
 * for the next symbol.
 */
#include "decoders/corvexa/core/commit.h"

#include <algorithm>
#include <string>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/settings_dump.h"
#include "decoders/corvexa/core/symbol_area.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {
namespace {

void AnswerSettingsQuery(CorvexaContext& ctx) {
  MxResult& result = ctx.result;
  if (!result.menuFlag || !result.message.Text().starts_with("BURP!")) return;
  result.message.Clear();
  result.message.Put(CvxSettingsDump(ctx));
  // With the flag cleared, the dump goes out as ordinary data and not as a menu command.
  result.menuFlag = false;
}

// A fast read knows no more of the symbol than its line.
void OutlineFromLine(CorvexaContext& ctx) {
  const auto pointAt = [&](int entry) {
    const EdgeList& edges = ctx.line.edges;
    // An entry outside the edge list stands for the end of the line.
    return CvxLinePosToPoint(ctx, entry >= 0 && entry < edges.Count() ? edges[entry] : edges.Length());
  };
  const CvxPoint first = pointAt(ctx.linear.FirstEntry());
  const CvxPoint last = pointAt(ctx.linear.LastEntry());
  // Two points are all there is, so the outline is a quadrilateral without height.
  ctx.outline.corners = {first, last, last, first};
  ctx.outline.scale = 0;
  ctx.outline.modules = ctx.linear.modules;
}

// The halves of a composite are one label: it is enough that the one stored from this image was aimed at.
bool CompletesAimedLabel(const CorvexaContext& ctx) {
  const CvxAppendStore& store = ctx.appended;
  const CvxAppend append = ctx.result.append;
  if (store.kind == CvxSetKind::Composite) {
    // With the linear half stored, the 2D half passes without an aim test, and the reverse. Coupon
    // halves get no such exemption and are tested one by one.
    return append == (store.Has(0) ? CvxAppend::Composite2D : CvxAppend::CompositeLinear);
  }
  return store.kind == CvxSetKind::Tlc39 && append == (store.Has(0) ? CvxAppend::Tlc39Stacked : CvxAppend::Tlc39Linear);
}

void TestAim(CorvexaContext& ctx) {
  // Comes before the early returns because DescribeSymbol needs the corners even when no aim test
  // takes place.
  if (ctx.perImage.fastRead) OutlineFromLine(ctx);
  if (ctx.View().pixels == nullptr || ctx.menu[MenuTag::AimWindow] == kCvxWindowOff) return;
  if (CompletesAimedLabel(ctx)) return;
  CvxMeasureOffCenter(ctx);
  if (ctx.result.offCentre == 0) return;
  // CvxCommitResult does nothing more for OffAim, so the area has to be masked here.
  if (!ctx.perImage.fastRead) CvxMaskSymbolArea(ctx);
  ctx.result.state = CvxState::OffAim;
}

// Lets all GS1 data pass for GS1-128 or for DataBar.
void EmulateGs1Identifier(CorvexaContext& ctx) {
  constexpr CvxAimId kCode128{'C', '1'};
  constexpr CvxAimId kDataBar{'e', '0'};
  constexpr CvxAimId kGs1Identifiers[] = {kCode128,   kDataBar,   {'d', '2'}, {'d', '5'}, {'Q', '3'},
                                          {'Q', '5'}, {'z', '1'}, {'z', '4'}, {'z', '7'}, {'z', 'A'}};
  const int emulation = ctx.menu[MenuTag::Gs1Emulation];
  // Modes outside this range leave the identifier alone. Within it, Q3 becomes e0 when emulating
  // DataBar and C1 otherwise.
  if (emulation < kCvxGs1AsCode128 || emulation > kCvxGs1IdentifierOnly) return;
  if (std::ranges::count(kGs1Identifiers, ctx.result.aim) == 0) return;
  ctx.result.aim = emulation == kCvxGs1AsDataBar ? kDataBar : kCode128;
}

void Vote(CorvexaContext& ctx) {
  constexpr int kLinesOfReRead = 3;
  MxResult& result = ctx.result;
  // Done before Confirm, so that the history sees the identifier that will be sent.
  EmulateGs1Identifier(ctx);
  // A level of 0 stays 0 whatever the penalty; a level of 2 with a penalty of 1 becomes 3.
  if (result.voteLevel > 0) result.voteLevel += ctx.linear.widthPenalty;
  const CvxReadHistory::Sighting sighting{
      .line = {ctx.line.start, ctx.line.end},
      .anyLineCounts = !ctx.Is2D() || result.letter == CvxLetter::ReferenceTarget,
      .now = ctx.hasClock ? std::optional(ctx.Now()) : std::nullopt,
  };
  if (ctx.history.Confirm(result, sighting)) return;
  // This state is neither masked nor announced, which leaves the symbol free to be found again.
  result.state = CvxState::ReadAgain;
  ctx.linesToKeepEdgeParams = kLinesOfReRead;
}

void PrependTimingText(CorvexaContext& ctx) {
  const CvxTimes& times = ctx.times;
  const uint32_t now = ctx.Now();
  std::array<uint8_t, 80> buffer;
  TextWriter text(buffer);
  // "<~2 180 60 45 12~>" means two images, 180 ms since decoding began, 60 since the image began,
  // the last poll 45 ms into the image, and 12 for the locator. The longest numbers make 61
  // characters, so 80 are enough.
  text.Printf("<~%d %u %u %u %u~>\r\n", times.images, now - times.decodeStart, now - times.imageStart,
              times.lastPoll - times.imageStart, times.locator);
  (ctx.result.report.Empty() ? ctx.result.message : ctx.result.report).Insert(0, text.Written());
}

void ReplaceBrandText(std::span<uint8_t> data) {
  // Overwrites the second to ninth of the ten matched characters in place, so the length of the
  // data does not change.
  if (AsText(data).starts_with("MORVENHALT")) std::ranges::copy(std::string_view("-MATRIX-"), data.begin() + 1);
}

// What all segments of the symbol have in common.
CvxDecodeResult DescribeSymbol(const CorvexaContext& ctx) {
  CvxDecodeResult record{.menuFlag = ctx.result.menuFlag,
                         .mustStop = ctx.result.completesSet,
                         .fullRead = !ctx.perImage.fastRead,
                         .lightOnDark = ctx.frame.dark == 0,
                         .corners = ctx.outline.InPixels(),
                         .size = {ctx.outline.modules}};
  // The corners are relative to the image as cut to the decode box; the host gets them relative to
  // the whole image.
  for (Point& corner : record.corners) corner += ctx.boxOrigin;
  if (ctx.result.letter == CvxLetter::Pdf417 && record.fullRead) record.size = ctx.outline.pdf417Size;
  return record;
}

void SendSegments(CorvexaContext& ctx) {
  constexpr int kDeliveriesThatExpectQr = 20;
  constexpr CvxAimId kReportIdentifier{'Z', '3'};
  MxResult& result = ctx.result;
  CvxDecodeResult record = DescribeSymbol(ctx);
  const auto send = [&](CvxAimId aim, CvxLetter letter, std::span<uint8_t> data, bool last) {
    ReplaceBrandText(data);
    record.aim = aim;
    record.letter = letter;
    // The record only refers to the data, which belongs to the result. The result must therefore
    // stay untouched until the last segment is sent.
    record.message = data;
    record.last = last;
    // Counts segments, not symbols: a QR Code sets it to 20, and three segments of other kinds
    // then bring it to 17.
    ctx.qrSweepAllowance =
        letter == CvxLetter::QrCode ? kDeliveriesThatExpectQr : std::max(ctx.qrSweepAllowance - 1, 0);
    ctx.host.processResult(record);
  };
  for (CvxResultSegment& segment : result.earlier) send(segment.aim, segment.letter, segment.data, false);
  // The message is the last record only when no quality report follows it.
  send(result.aim, result.letter, result.message.Written(), result.report.Empty());
  if (!result.report.Empty()) send(kReportIdentifier, CvxLetter::QualityReport, result.report.Written(), true);
}

void Deliver(CorvexaContext& ctx) {
  if (ctx.Stopped()) return;
  ctx.enables.Learn(ctx.menu, ctx.result.letter, ctx.perImage.readAsDots);
  // A result that arrives while processResult is still running is learnt from but not sent, so
  // deliveries do not nest.
  if (ctx.perImage.delivering) return;
  const CvxRestore delivering(ctx.perImage.delivering, true);
  if (!ctx.result.menuFlag && ctx.menu.On(MenuTag::TimingText)) PrependTimingText(ctx);
  SendSegments(ctx);
  // Must follow SendSegments, which still reads the outline and the result.
  CvxResetDecodeState(ctx);
  ctx.appended.Reset();
  ctx.linesToKeepEdgeParams = 0;
  ctx.enables.RestartCountdown();
}

void Announce(CorvexaContext& ctx, bool endsAppendStep) {
  // The record carries no message, only letter and identifier. For a stored segment the decoding
  // state is cleared as after a delivery, but ctx.appended is not reset here, since the pieces
  // wait there for the rest.
  ctx.host.processResult({.mustStop = endsAppendStep, .letter = ctx.result.letter, .aim = ctx.result.aim});
  if (!endsAppendStep) return;
  CvxResetDecodeState(ctx);
  ctx.linesToKeepEdgeParams = 0;
}

}  // namespace

void CvxCommitResult(CorvexaContext& ctx) {
  MxResult& result = ctx.result;
  // An overflowing message is incomplete, so it is refused before any stage can vote on it or
  // store it.
  if (result.Is(CvxState::Read) && result.message.Overflowed()) result.state = CvxState::Nothing;
  for (const auto stage : {AnswerSettingsQuery, TestAim, Vote, CvxAppendResult}) {
    if (result.Is(CvxState::Read)) stage(ctx);
  }

  switch (result.state) {
    case CvxState::Nothing:
      // Masking keeps the search from returning to a symbol that led to nothing. A fast read has
      // only a line and no area to mask.
      if (!ctx.perImage.fastRead) CvxMaskSymbolArea(ctx);
      break;
    case CvxState::Progress:
    case CvxState::MicroPdfProgress:
    case CvxState::SegmentStored:
      Announce(ctx, result.Is(CvxState::SegmentStored));
      break;
    case CvxState::Read:
      Deliver(ctx);
      break;
    // OffAim, ReadAgain and PartStored end here: the host hears nothing, and the decoding state is
    // kept.
    default:
      break;
  }
}

void CvxHistoryAge(CorvexaContext& ctx) {
  ctx.history.Age();
  CvxMicroPdfAge(ctx);
}

}  // namespace kestro
