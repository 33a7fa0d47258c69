/*
 * Gathers what a decode located but could not read, and turns it into results that carry a fixed
 * text and no data. Symbols go into a list that is thinned by overlap as it grows, while postal
 * candidates compete for a single best score. The reporting calls drain the list and convert the
 * winner; building a result overwrites the context's segment or quad, so these calls belong after
 * the decoding work.
 */
#include "decoders/integrated/core/session/undecodable.h"

#include <algorithm>
#include <new>

#include "base/bytes.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// Three blanks stand where a decoded text has its AIM identifier.
constexpr std::string_view kUndecodableSymbol = "   Undecodable Symbol";
constexpr std::string_view kUndecodablePostal = "   Undecodable Postal Symbol";

constexpr int32_t kFullScore = 100;
constexpr int32_t kPostalScoreBase = 10;  // the score at which an undecodable postal report reads 0%
constexpr int32_t kPostalScoreCap = 75;   // percent: never as sure as a decode

// The details that the host's reader expects of an undecodable symbol, by letter. The score word reads 100.
struct UndecodableDetails {
  uint8_t letter;
  uint8_t modifier;  // of 'X' only; 0 for any
  IntgResultDetails details;
};

// The place of the score depends on the letter: second of four words for 'A', third of seven for
// 'L'.
constexpr UndecodableDetails kUndecodableDetails[] = {
    {'A', 0, IntgResultDetails::Sized({0, kFullScore, 0, 0})},
    {'B', 0, IntgResultDetails::Sized({kFullScore})},
    {'C', 0, IntgResultDetails::Sized({0, kFullScore, 0, 0})},
    {'F', 0, IntgResultDetails::Sized({kFullScore, 0})},
    {'H', 0, IntgResultDetails::Sized({kFullScore})},
    {'I', 0, IntgResultDetails::Sized({kFullScore, 0})},
    {'L', 0, IntgResultDetails::Sized({0, 0, kFullScore, 0, 0, 0, 0})},
    {'X', '2', IntgResultDetails::Sized({kFullScore})},
    {'X', '5', IntgResultDetails::Sized({kFullScore})},
    {'X', '8', IntgResultDetails::Sized({kFullScore})},
    {'X', '9', IntgResultDetails::Sized({kFullScore})},
    {'d', 0, IntgResultDetails::Sized({kFullScore, 0, 0})},
};

IntgResultDetails DetailsOf(uint32_t letter, uint32_t modifier) {
  for (const UndecodableDetails& row : kUndecodableDetails) {
    if (row.letter == letter && (row.modifier == 0 || row.modifier == modifier)) return row.details;
  }
  // Reached by letters without a row and by 'X' with a modifier other than '2', '5', '8' or '9'.
  return {};
}

// The result points at the text without copying it, so the text must outlive the result; both
// callers pass constants.
IntgResult WithoutData(std::string_view text) {
  IntgResult result;
  result.data = AsBytes(text).data();
  result.length = kIntgNoData;
  return result;
}

}  // namespace

void IntgAddUndecodable(IntgDecodeContext& ctx, IntgUndecodable record) {
  // The centre is taken before the corners move; taken afterwards, it would receive the band
  // offset twice.
  const Point bandCentre = IntgQuadCentre(record.corners);
  record.centre = {bandCentre.x, bandCentre.y + ctx.bandOffsetY};
  for (Point& corner : record.corners.c) corner.y += ctx.bandOffsetY;

  IntgUndecodables& list = ctx.undecodables;
  for (int i = 0; i < list.Count(); ++i) {
    if (IntgPointInQuad(record.centre, list[i].corners)) return;
  }
  // This pass runs only once no kept record contains the new centre. The first match, newest
  // first, is replaced in its place in the order, and the search ends there.
  for (int i = 0; i < list.Count(); ++i) {
    if (IntgPointInQuad(list[i].centre, record.corners)) {
      list[i] = record;
      return;
    }
  }
  try {
    list.PushNewest(record);
  } catch (const std::bad_alloc&) {
    // Only the report at the end of the decode is lost.
  }
}

void IntgKeepBestRegionScore(IntgDecodeContext& ctx, bool reset, int32_t score) {
  IntgPostalScore& postal = ctx.postal;
  // Once reporting has ended it stays ended: without this return, a score of 0 would beat the
  // marker -1.
  if (postal.bestScore == kIntgPostalNoReport) return;
  Point centre = IntgQuadCentre(ctx);
  centre.y += ctx.bandOffsetY;
  const bool inReference = IntgPointInQuad(centre, postal.reference);
  if (reset) {
    if (inReference) postal.bestScore = kIntgPostalNoReport;
    return;
  }
  // A tie keeps the earlier candidate, and from the starting floor of 9 the first score that can
  // win is 10.
  if (score > postal.bestScore && inReference) {
    postal.bestScore = score;
    postal.bestQuad = ctx.quad;
  }
}

// The list must not be empty, as the newest record is read unchecked.
std::optional<IntgResult> IntgUndecodableSymbolResult(IntgDecodeContext& ctx) {
  const IntgUndecodable& record = ctx.undecodables[0];
  // Both ends are the centre, so the line test is made for a single point.
  ctx.segment = {record.centre, record.centre};
  // The record is in image rows already.
  constexpr bool kImageRows = true;
  if (IntgLineHitsFoundRegion(ctx, kImageRows)) return std::nullopt;
  if (IntgQuadOverlapsFoundRegion(record.corners.Cyclic(), ctx, kImageRows)) return std::nullopt;

  IntgResult result = WithoutData(kUndecodableSymbol);
  result.letter = record.letter;
  result.modifier = record.letter == 'X' ? static_cast<int32_t>(record.modifier) : 0;
  result.centreX = record.centre.x;
  result.centreY = record.centre.y;
  IntgPlaceResultCorners(record.corners, result, record.orientation);
  result.details = DetailsOf(record.letter, record.modifier);
  return result;
}

std::optional<IntgResult> IntgUndecodablePostalResult(IntgDecodeContext& ctx) {
  const IntgPostalScore& postal = ctx.postal;
  // One comparison turns away both the untouched floor of 9 and the marker -1.
  if (postal.bestScore <= kIntgPostalScoreFloor) return std::nullopt;
  IntgResult result = WithoutData(kUndecodablePostal);
  result.letter = 'p';
  ctx.quad = postal.bestQuad;
  IntgSymbolCornersToResult(ctx, result, 0);
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;

  // With a divisor of 72, a score of 46 gives 100 * 36 / 72 = 50 percent, and 82 gives 100, which
  // is cut to 75. A divisor of 0 reads 0 percent.
  const int32_t divisor = IntgEngineSettings()[IntgSetting::PostalScoreDivisor];
  const int64_t score = divisor == 0 ? 0 : int64_t{kFullScore} * (postal.bestScore - kPostalScoreBase) / divisor;
  result.details = IntgResultDetails::Sized({static_cast<int32_t>(std::clamp<int64_t>(score, 0, kPostalScoreCap))});
  return result;
}

void IntgReportUndecodables(IntgDecodeContext& ctx) {
  while (!ctx.undecodables.Empty()) {
    if (auto result = IntgUndecodableSymbolResult(ctx)) IntgHostReportResult(*result);
    // The record goes even when it gave no result; otherwise the loop would never end.
    ctx.undecodables.PopNewest();
  }
}

void IntgReportUndecodablePostal(IntgDecodeContext& ctx) {
  if (auto result = IntgUndecodablePostalResult(ctx)) IntgHostReportResult(*result);
}

}  // namespace kestro
