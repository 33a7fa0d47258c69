/*
 * Puts a result's corners in the order its symbology calls for, drops repeats and passes the rest
 * to the host. A decoder's result first goes through IntgSymbolCornersToResult, which also shifts
 * it from band rows to image rows, and then through IntgReportResult, which compares its centre
 * with those in ctx.reported. That list grows through one decode and is emptied by the session's
 * clean-up. A stop from the host after a result with data leaves by an exception, so
 * IntgReportResult does not return then.
 */
#include "decoders/integrated/core/session/report.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// Result corners 0..3 as indices into the quad's stored corners.
using CornerOrder = std::array<uint8_t, 4>;

// Every order goes round the outline, so neighbouring result corners share a side and none are
// joined by a diagonal. 0231 and 3102 run the opposite way round from the other three.
constexpr CornerOrder kOrder0231{0, 2, 3, 1};
constexpr CornerOrder kOrder2013{2, 0, 1, 3};
constexpr CornerOrder kOrder1320{1, 3, 2, 0};
constexpr CornerOrder kOrder3102{3, 1, 0, 2};
constexpr CornerOrder kRoundTheOutline{0, 1, 3, 2};

// The orders of a symbol read at one of eight orientations, the four turns with and without a mirror.
constexpr std::array<CornerOrder, 8> kOrientedOrders{{
    {1, 0, 2, 3},  // 0, and any orientation past the last
    {0, 1, 3, 2},
    {1, 3, 2, 0},
    {3, 2, 0, 1},
    {2, 0, 1, 3},
    {3, 1, 0, 2},
    {2, 3, 1, 0},
    {0, 2, 3, 1},
}};

// Some codes report under a small number in place of a letter; this one, like 'X' 'D', in eight orientations.
constexpr uint8_t kOrientedLetterByte = 13;

// One row serves both tables below; in the table of 'X' codes the letter field holds the modifier.
struct LetterCorners {
  uint8_t letter;
  CornerOrder upright;  // orientation 0
  CornerOrder turned;   // any other
};

// Equal orders in both columns mean that the orientation makes no difference. 'Q', 'X' and the
// oriented letter byte have no row, because CornerOrderFor settles them before it looks here.
constexpr LetterCorners kLetterCorners[] = {
    {'L', kOrder0231, kOrder0231}, {'U', kOrder0231, kOrder0231}, {'z', kOrder0231, kOrder0231},
    {0, kOrder0231, kOrder0231},   {'A', kOrder0231, kOrder2013}, {'B', kOrder0231, kOrder2013},
    {'C', kOrder0231, kOrder2013}, {'E', kOrder0231, kOrder2013}, {'F', kOrder0231, kOrder2013},
    {'G', kOrder0231, kOrder2013}, {'H', kOrder0231, kOrder2013}, {'I', kOrder0231, kOrder2013},
    {'M', kOrder0231, kOrder2013}, {'O', kOrder0231, kOrder2013}, {'R', kOrder0231, kOrder2013},
    {'S', kOrder0231, kOrder2013}, {'o', kOrder0231, kOrder2013}, {2, kOrder0231, kOrder2013},
    {5, kOrder0231, kOrder2013},   {8, kOrder0231, kOrder2013},   {9, kOrder0231, kOrder2013},
    {10, kOrder0231, kOrder2013},  {12, kOrder0231, kOrder2013},  {32, kOrder0231, kOrder2013},
    {33, kOrder0231, kOrder2013},  {'d', kOrder1320, kOrder1320}, {11, kOrder1320, kOrder1320},
    {'e', kOrder0231, kOrder1320}, {'p', kOrder1320, kOrder2013}, {1, kOrder0231, kOrder3102},
};

// The 'X' codes by modifier.
constexpr LetterCorners kXCorners[] = {
    {'?', kOrder0231, kOrder0231}, {'1', kOrder0231, kOrder3102}, {'2', kOrder0231, kOrder2013},
    {'3', kOrder0231, kOrder2013}, {'4', kOrder0231, kOrder2013}, {'5', kOrder0231, kOrder2013},
    {'6', kOrder0231, kOrder2013}, {'7', kOrder0231, kOrder2013}, {'8', kOrder0231, kOrder2013},
    {'9', kOrder0231, kOrder2013}, {'A', kOrder0231, kOrder2013}, {'C', kOrder0231, kOrder2013},
    {'E', kOrder0231, kOrder2013}, {'F', kOrder0231, kOrder2013}, {'B', kOrder1320, kOrder1320},
};

constexpr CornerOrder Oriented(uint32_t orientation) {
  return orientation < kOrientedOrders.size() ? kOrientedOrders[orientation] : kOrientedOrders[0];
}

std::optional<CornerOrder> FromTable(std::span<const LetterCorners> table, uint32_t key, uint32_t orientation) {
  const auto row = std::ranges::find(table, key, &LetterCorners::letter);
  if (row == table.end()) return std::nullopt;
  return orientation == 0 ? row->upright : row->turned;
}

// Nothing: the corners stay as the decoder left them.
std::optional<CornerOrder> CornerOrderFor(const IntgResult& result, uint32_t orientation) {
  // The low byte alone, so the flags a decoder sets above it do not disturb the lookup.
  const uint8_t letter = result.LetterByte();
  if (letter == 'Q') {
    if (orientation == 0) return kRoundTheOutline;
    if (orientation == 1) return kOrder2013;
    if (orientation == 3) return kOrder1320;
    return std::nullopt;
  }
  if (letter == kOrientedLetterByte) return Oriented(orientation);
  if (letter == 'X') {
    if (result.modifier == 'D') return Oriented(orientation);
    // A negative modifier turns into a huge key, -1 into 4294967295, which matches no row and so
    // gets the fallback order.
    return FromTable(kXCorners, static_cast<uint32_t>(result.modifier), orientation).value_or(kOrder0231);
  }
  // No decoder reports another letter; any order will do.
  return FromTable(kLetterCorners, letter, orientation).value_or(kOrder0231);
}

bool SameResult(const IntgReportedResult& reported, const IntgResult& result) {
  const ByteView data = result.Data();
  // The letter is compared with its flags, so the same data under different flags is not a repeat.
  return reported.letter == result.letter && reported.data.size() == data.size() &&
         std::ranges::equal(reported.data, data);
}

int64_t Distance2(Point a, Point b) {
  // Widened before subtracting: a difference of 50000 squares to 2500000000, past the int32_t
  // limit of 2147483647.
  const int64_t dx = int64_t{a.x} - b.x;
  const int64_t dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// Whether the result repeats an earlier one closely enough to be dropped.
bool IsRepeat(const IntgDecodeContext& ctx, const IntgResult& result, const IntgSettings& settings) {
  const Point centre{result.centreX, result.centreY};
  const int64_t distance = settings[IntgSetting::RepeatDistance];
  for (const IntgReportedResult& reported : ctx.reported) {
    if (!SameResult(reported, result)) continue;
    // Without the distance rule the same letter and data are a repeat wherever they lie in the
    // image.
    if (!settings.On(IntgSetting::RepeatsByDistance)) return true;
    // Strictly nearer. At distance 20, centres (100, 100) and (112, 116) give 144 + 256 = 400,
    // which is not below 400, so both are reported. The search then goes on, as another entry may
    // be nearer.
    if (Distance2(centre, reported.centre) < distance * distance) return true;
  }
  return false;
}

void Remember(IntgDecodeContext& ctx, const IntgResult& result) {
  try {
    const ByteView data = result.Data();
    // The bytes are copied because result.data stays the decoder's and may not outlast this call.
    ctx.reported.push_back({result.letter, Bytes(data.begin(), data.end()), {result.centreX, result.centreY}});
  } catch (const std::bad_alloc&) {
    // Reported all the same; only a later repeat of it goes through.
  }
}

}  // namespace

void IntgReportResult(IntgDecodeContext& ctx, IntgResult& result) {
  const IntgSettings& settings = IntgEngineSettings();
  // A repeat distance of 0 turns the test off.
  const bool recorded =
      result.HasData() && (!settings.On(IntgSetting::RepeatsByDistance) || settings[IntgSetting::RepeatDistance] > 0);
  if (recorded) {
    // A repeat returns before the host is called or asked whether to go on.
    if (IsRepeat(ctx, result, settings)) return;
    Remember(ctx, result);
  }
  IntgHostReportResult(result);
  // Results without data skip both the repeat test and this question. The throw passes through the
  // decoder that called, up to IntgDecodeSession.
  if (result.HasData() && IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
}

void IntgPlaceResultCorners(const CandidateQuad& quad, IntgResult& result, uint32_t orientation) {
  const auto order = CornerOrderFor(result, orientation);
  // The corners keep what the decoder wrote, as for a 'Q' at orientation 2.
  if (!order) return;
  for (size_t i = 0; i < order->size(); ++i) {
    const Point corner = quad[(*order)[i]];
    result.x[i] = corner.x;
    result.y[i] = corner.y;
  }
}

void IntgSymbolCornersToResult(const IntgDecodeContext& ctx, IntgResult& result, uint32_t orientation) {
  IntgPlaceResultCorners(ctx.quad, result, orientation);
  // The offset is added even when the corners were left as they were, so a decoder that fills them
  // itself must use band rows. Each call adds it again: call this once per result, before
  // reporting it.
  for (int32_t& y : result.y) y += ctx.bandOffsetY;
  result.centreY += ctx.bandOffsetY;
}

}  // namespace kestro
