// Finding codewords beside row address patterns along one line.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/stacked/pdf417/codeword.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro {
namespace {

using namespace pdf417;
using namespace cvx_micropdf;

constexpr int kPairWidths = 5;  // no address pattern has a pair wider than 6 modules

// The five pair widths as one number; nothing when one is impossible.
template <typename PairAt>
constexpr std::optional<int> KeyOf(PairAt pairAt) {
  int key = 0;
  for (int i = 0; i + 1 < kAddressElements; ++i) {
    // The digits are in base kPairWidths with the first pair highest. Pairs of 4, 4, 3, 3 and 2
    // modules, counted from 2, give the digits 2, 2, 1, 1, 0 and the key 1530.
    const int digit = pairAt(i) - kNarrowestPair;
    if (digit < 0 || digit >= kPairWidths) return std::nullopt;
    key = key * kPairWidths + digit;
  }
  return key;
}

constexpr int kKeys = [] {
  int keys = 1;
  for (int i = 0; i + 1 < kAddressElements; ++i) keys *= kPairWidths;
  return keys;
}();

constexpr auto kAddressByKey = [] {
  std::array<int8_t, kKeys> addresses{};
  addresses.fill(kNoValue);
  for (int8_t address = 0; const auto& pattern : kRowAddressPatterns) {
    // This runs while compiling, so value() stops the build if a pattern has an impossible pair.
    // Addresses follow the order of kRowAddressPatterns, and a key that belongs to no pattern
    // keeps kNoValue.
    addresses[KeyOf([&](int i) { return pattern[i] + pattern[i + 1]; }).value()] = address++;
  }
  return addresses;
}();

int CvxMicroPdfReadRap(const EdgeList& edges, int entry) {
  // At an even entry the line crosses the symbol backwards. The elements are then taken from the
  // other end, so one table serves both directions.
  const CvxElements elements(edges, CvxSpan{entry, entry + kAddressElements}, entry % 2 == 0);
  const int width = elements.Width(0, kAddressElements);
  // A pair is a bar and a space together, so ink spread that widens the one and narrows the other
  // leaves its width alone.
  const auto key = KeyOf([&](int i) { return CvxPairWidthScaled(elements.From(i), width, kAddressModules); });
  return key ? kAddressByKey[*key] : kNoValue;
}

Sighting Locate(const CorvexaContext& ctx, int codewordEntry, int addressEntry) {
  const auto pointAt = [&](int entry) { return CvxLinePosToPoint(ctx, ctx.line.edges[entry]); };
  Sighting sighting{pointAt(codewordEntry), pointAt(codewordEntry + kCodewordElements), pointAt(addressEntry),
                    pointAt(addressEntry + kAddressElements)};
  // Both groups have an even number of elements, so the codeword's entry has the same parity as
  // the entry of the whole hit.
  if (codewordEntry % 2 == 0) {
    std::swap(sighting.start, sighting.end);
    std::swap(sighting.addressStart, sighting.addressEnd);
  }
  return sighting;
}

void TryHit(CorvexaContext& ctx, int entry, bool addressFirst) {
  const EdgeList& edges = ctx.line.edges;
  const int first = entry - kHitElements;
  const int addressEntry = addressFirst ? first : first + kCodewordElements;
  const int codewordEntry = addressFirst ? first + kAddressElements : first;
  // A codeword is 1.7 times as wide as an address pattern; in tenths of the address pattern's width.
  constexpr int kLeastRatioAfterAddress = 15;
  constexpr int kLeastRatioBeforeAddress = 16;
  constexpr int kMostRatio = 18;
  const int addressWidth = edges.Width(addressEntry, kAddressElements);
  const int tenCodewords = 10 * edges.Width(codewordEntry, kCodewordElements);
  const int leastRatio = addressFirst ? kLeastRatioAfterAddress : kLeastRatioBeforeAddress;
  // For an address pattern 40 wide, a codeword after it on the line passes from 60 to 72, and one
  // before it from 64 to 72.
  if (tenCodewords < leastRatio * addressWidth || tenCodewords > kMostRatio * addressWidth) return;

  // Few stretches of a line pass for one of the address patterns, and that is looked up at once: it goes first.
  const int address = CvxMicroPdfReadRap(edges, addressEntry);
  if (address == kNoValue) return;
  const auto codeword = cvx_pdf417::CvxPdf417CodewordAt(edges, codewordEntry);
  if (!codeword.Readable()) return;
  State& state = ctx.microPdf;
  const Sighting sighting = ctx.Is2D() ? Locate(ctx, codewordEntry, addressEntry) : Sighting();
  // When the list is full the hit is dropped, and neither the used flag nor the aim flag is
  // touched.
  if (!state.hits.Push({entry, addressFirst, codeword.value, codeword.cluster, address, sighting})) return;
  state.used = true;
  state.table.aimed |= CvxCheckAimWindow(ctx, {first, entry});
}

}  // namespace

void CvxMicroPdfRowsClear(CorvexaContext& ctx) { ctx.microPdf.hits.Clear(); }

void CvxMicroPdfRowAt(CorvexaContext& ctx, int entry) {
  // A hit ends at its entry, so an earlier one would begin before the first edge.
  if (entry < kHitElements) return;
  TryHit(ctx, entry, true);
  TryHit(ctx, entry, false);
}

void CvxMicroPdfScanLine(CorvexaContext& ctx) {
  CvxMicroPdfRowsClear(ctx);
  for (int entry = kHitElements; entry < ctx.line.edges.Count(); ++entry) CvxMicroPdfRowAt(ctx, entry);
  // Assembling sets a state only for pieces of two or more hits, so without this the previous
  // state would linger.
  ctx.result.state = CvxState::Nothing;
  CvxMicroPdfAssemble(ctx);
}

void CvxMicroPdfReset(CorvexaContext& ctx) {
  // The hits of the current line are not touched here; CvxMicroPdfRowsClear drops those.
  if (std::exchange(ctx.microPdf.used, false)) ctx.microPdf.table = {};
}

void CvxMicroPdfAge(CorvexaContext& ctx) {
  // Slots newly confirmed while assembling raise this count and each tick spends one. Left alone,
  // 5 falls to 3, 1 and then 0.
  int& confirmed = ctx.microPdf.table.confirmedSlots;
  confirmed = std::max(confirmed - 2, 0);
}

}  // namespace kestro
