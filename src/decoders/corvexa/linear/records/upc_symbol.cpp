#include <functional>
#include <numeric>

#include "decoders/corvexa/linear/records/symbols.h"
#include "decoders/corvexa/linear/upc/message.h"

namespace kestro::records {
namespace {

constexpr int kHalfDigits = 6;
constexpr int kGuardModules = 3;

// The guard may show its three elements, or be one grey stretch.
bool ReadStartGuard(Reader& reader) {
  constexpr int kQuietModules = 6;
  constexpr int kWorstDistance = Fixed(3);
  constexpr int kNarrowestGuard = 33;
  const int quietWidth = reader.scale.Of(kQuietModules);
  if (reader.Ahead(0).width >= quietWidth || reader.Ahead(-1).width <= quietWidth) return false;

  Reader probe = reader;
  Window guard;
  while (guard.Count() < kGuardModules) guard.Push(*probe.Take());
  const auto resolved = CvxMatchWindow(guard, kUpcGuard, Order::AsPrinted, kWorstDistance);
  const int resolvedDistance = resolved ? resolved->distance : kWorstDistance;
  const int mergedDistance = guard[0].IsMidGrey()
                                 ? CvxAbs(CvxMulDiv(guard[0].width, kOne, reader.scale.Of(1)) - kGuardModules * kOne)
                                 : kWorstDistance;
  if (std::min(resolvedDistance, mergedDistance) >= kWorstDistance) return false;

  const int records = mergedDistance < resolvedDistance ? 1 : kGuardModules;
  reader.Calibrate(records);
  for (int record = 0; record < records; ++record) reader.Take();
  reader.scale = {reader.WidthTaken(), kGuardModules};
  return reader.scale.width >= kNarrowestGuard;
}

// Elements that fill so many modules, short of an eighth at most.
struct Stretch {
  int elements = 0;
  Element first;
  Element last;
  int excess = 0;  // its width beyond the modules, where that is more than an eighth of them
};

std::optional<Stretch> TakeModules(Reader& reader, int modules) {
  const int width = reader.scale.Of(modules);
  Stretch stretch;
  int taken = 0;
  do {
    const auto element = reader.Take();
    if (!element) return std::nullopt;
    if (stretch.elements++ == 0) stretch.first = *element;
    stretch.last = *element;
    taken += element->width;
  } while (taken < width - width / 8);
  if (taken > width + width / 8) stretch.excess = taken - width;
  return stretch;
}

bool CvxUpcEdgeCentre(Reader& reader) {
  constexpr int kCentreModules = 5;
  Reader probe = reader;
  if (const auto guard = TakeModules(probe, kCentreModules)) reader.Calibrate(guard->elements);
  const auto guard = TakeModules(reader, kCentreModules);
  if (guard && guard->excess > 0 && !guard->last.IsMidGrey()) reader.GiveBack(guard->last, guard->excess);
  return guard.has_value();
}

// Without this, the first 95 modules of a longer symbol of another kind may pass for an EAN-13.
bool IsQuietAhead(Reader reader) {
  constexpr int kQuietModules = 4;
  for (int width = 0; width < reader.scale.Of(kQuietModules);) {
    const auto element = reader.Take();
    if (!element) return true;
    if (element->shade <= kMidShade) return false;
    width += element->width;
  }
  return true;
}

bool CvxUpcEdgeEnd(Reader& reader) {
  const auto guard = TakeModules(reader, kGuardModules);
  return guard && guard->excess == 0 && guard->first.shade < kMidShade + kOne && IsQuietAhead(reader);
}

struct Reading {
  Reader reader;
  Order order;
  std::array<uint8_t, 2 * kHalfDigits> digits{};  // as printed, like the costs
  std::array<int, 2 * kHalfDigits> costs{};
  unsigned parity = 0b111111;

  int Cost() const { return std::accumulate(costs.begin(), costs.end(), 0); }
};

// `first` counts the digits as they are met. A left half is given up at the first digit whose parity no leading digit
// allows.
bool CvxEdgeChars(Reading& reading, int first, const ModelSet& leftModels) {
  unsigned known = 0;  // parity bits of the digits read in this call
  for (int met = first; met < first + kHalfDigits; ++met) {
    const int place = reading.order == Order::AsPrinted ? met : 2 * kHalfDigits - 1 - met;
    const auto character = reading.reader.CvxEdgeChar(place < kHalfDigits ? leftModels : kUpcSetC, reading.order);
    if (!character) return false;
    reading.digits[place] = '0' + character->value % 10;
    reading.costs[place] = character->cost;
    if (place >= kHalfDigits) continue;
    const unsigned bit = 1U << (kHalfDigits - 1 - place);
    if (character->value >= 10) reading.parity ^= bit;
    known |= bit;
    if (!upc::Ean13ParityPossible(reading.parity, known)) return false;
  }
  return upc::Ean13LeadingDigit(reading.parity).has_value();
}

std::optional<Reading> ReadAfterGuard(const Reader& reader, Order order, const ModelSet& leftModels) {
  Reading reading{reader, order};
  const bool whole = CvxEdgeChars(reading, 0, leftModels) && CvxUpcEdgeCentre(reading.reader) &&
                     CvxEdgeChars(reading, kHalfDigits, leftModels) && CvxUpcEdgeEnd(reading.reader);
  return whole ? std::optional(reading) : std::nullopt;
}

// One check digit is little against guesses like these: the poorer the fit, the more lines must agree.
int VotesNeeded(Reading reading) {
  constexpr int kFewestVotes = 3;
  constexpr int kCostlyTotal = Fixed(6);   // of all twelve digits
  constexpr int kUnevenStep = Fixed(0.5);  // between neighbouring digits
  constexpr std::array kLimitsByRank{Fixed(1.125), Fixed(0.9375), Fixed(0.75), Fixed(0.625), Fixed(0.5625)};
  auto& costs = reading.costs;
  int votes = reading.Cost() > kCostlyTotal;
  for (size_t place = 1; place < costs.size(); ++place) votes += CvxAbs(costs[place] - costs[place - 1]) > kUnevenStep;
  std::ranges::sort(costs, std::greater());
  for (size_t rank = 0; rank < kLimitsByRank.size(); ++rank) votes += costs[rank] > kLimitsByRank[rank];
  return std::max(votes, kFewestVotes);
}

}  // namespace

EdgeRead CvxDecodeUpcEdges(CorvexaContext& ctx, Reader reader) {
  using enum MenuTag;
  constexpr int kFewestRecords = 20;
  if (!ctx.menu.On(UpcFar) || !(ctx.menu.On(UpcAOn) || ctx.menu.On(Ean13On))) return EdgeRead::NoSymbol;
  if (reader.Remaining() < kFewestRecords || !ReadStartGuard(reader)) return EdgeRead::NoSymbol;

  const ModelSet& leftModels = ctx.menu.On(Ean13On) ? kUpcSetsAB : kUpcSetA;
  const auto forwards = ReadAfterGuard(reader, Order::AsPrinted, leftModels);
  const auto backwards = ReadAfterGuard(reader, Order::Reversed, leftModels);
  const auto& best = !backwards || (forwards && forwards->Cost() <= backwards->Cost()) ? forwards : backwards;
  if (!best) return EdgeRead::NoSymbol;

  const ByteView printed = best->digits;
  const auto digits = CvxCompleteEan13(printed.first(kHalfDigits), best->parity, printed.last(kHalfDigits));
  if (!digits) return EdgeRead::NoSymbol;
  NotePlace(ctx, best->reader, best->order);
  if (!CvxUpcFinish(ctx, *digits, std::nullopt)) return EdgeRead::Refused;
  ctx.result.voteLevel = VotesNeeded(*best);
  return EdgeRead::Read;
}

}  // namespace kestro::records
