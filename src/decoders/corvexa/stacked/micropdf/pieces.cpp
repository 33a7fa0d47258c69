// Linking the hits of one line into pieces of a row, and filing what those say about the symbol.
#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro {
namespace {

using namespace pdf417;
using namespace cvx_micropdf;

using Chain = StaticVector<const MicroPdfHit*, kMostMicroColumns>;

// Two neighbouring hits share a centre address or a codeword, or just meet between two codewords.
bool Follows(const MicroPdfHit& hit, const MicroPdfHit& next) {
  const int distance = next.entry - hit.entry;
  if (next.addressFirst == hit.addressFirst) return false;
  if (!hit.addressFirst) return distance == kCodewordElements && next.address == hit.address;
  return distance == kHitElements || distance == kAddressElements;
}

// The pieces of one line; hits beyond the last of them are left unlinked.
constexpr int kMostChains = 12;
using Chains = StaticVector<Chain, kMostChains>;

Chains CvxMicroPdfLinkHits(std::span<const MicroPdfHit> hits) {
  Chains chains;
  while (!hits.empty() && chains.Push({})) {
    Chain& chain = chains.back();
    for (auto hit = hits.rend() - 1; hit != hits.rend() && chain.Push(&*hit);) {
      hit = std::find_if(hits.rbegin(), hits.rend(),
                         [&](const MicroPdfHit& next) { return Follows(*chain.back(), next); });
    }
    hits = hits.subspan(chain.back() - hits.data() + 1);
  }
  return chains;
}

bool IsReversed(const MicroPdfHit& hit) { return hit.entry % 2 == 0; }

Place PlaceOf(const MicroPdfHit& hit) {
  const bool afterAddress = hit.addressFirst != IsReversed(hit);
  if (hit.address >= kRowAddresses) return afterAddress ? kAfterCentre : kBeforeCentre;
  return afterAddress ? kAfterLeft : kBeforeRight;
}

// A piece holds the places from first to last, or only those two when the symbol has no centre.
struct PieceKind {
  int elements;
  int hits;
  Place first;
  Place last;
  int fewestColumns;  // of the symbols that it can belong to
  int mostColumns;
  int columnVotes;
  int weight;
  int modules;
};

constexpr PieceKind kPieceKinds[] = {
    {20, 2, kAfterLeft, kBeforeRight, 1, 1, 3, 2, 37},    {20, 2, kAfterLeft, kBeforeCentre, 3, 3, 3, 2, 37},
    {22, 2, kBeforeCentre, kAfterCentre, 3, 4, 2, 2, 44}, {28, 2, kAfterLeft, kBeforeRight, 2, 2, 3, 3, 54},
    {28, 2, kAfterLeft, kBeforeCentre, 4, 4, 3, 3, 54},   {28, 2, kAfterCentre, kBeforeRight, 3, 4, 2, 3, 54},
    {28, 3, kAfterLeft, kAfterCentre, 3, 3, 4, 3, 54},    {36, 3, kBeforeCentre, kBeforeRight, 3, 4, 3, 3, 71},
    {42, 4, kAfterLeft, kBeforeRight, 3, 3, 5, 5, 81},    {50, 4, kAfterLeft, kBeforeRight, 4, 4, 5, 5, 98},
};
constexpr int kLoneHitWeight = 1;

// The chain is in the symbol's direction.
const PieceKind* KindOf(const Chain& chain) {
  const int elements = CvxAbs(chain.back()->entry - chain.front()->entry) + kHitElements;
  const auto* const kind = std::ranges::find_if(kPieceKinds, [&](const PieceKind& each) {
    return each.elements == elements && each.hits == chain.Count() && each.first == PlaceOf(*chain.front()) &&
           each.last == PlaceOf(*chain.back());
  });
  const bool inOrder =
      std::ranges::adjacent_find(chain, std::greater_equal(), [](auto* hit) { return PlaceOf(*hit); }) == chain.end();
  return kind != std::end(kPieceKinds) && inOrder ? kind : nullptr;
}

// Old votes fade once the leader has plenty, so that another symbol can take over.
void CvxMicroPdfVoteColumns(RowTable& table, int columns, int weight) {
  constexpr int kFewestVotes = 11;
  constexpr int kMostVotes = 64;
  auto& votes = table.columnVotes;
  votes[columns - 1] += weight;
  const auto leader = std::max_element(votes.rbegin(), votes.rend());
  if (*leader >= kFewestVotes) table.columns = static_cast<int>(votes.rend() - leader);
  const int excess = std::max(*leader - kMostVotes, 0);
  for (int& vote : votes) vote = std::max(vote - excess, 0);
}

// A slanted line meets the two patterns in different rows, so the nearest multiple of eight counts.
void CvxMicroPdfVoteRapOffset(RowTable& table, int left, int right) {
  constexpr int kMostVotes = 32;
  constexpr int kStep = RowTable::kRotationStep;
  const size_t nearest = (right - left + kStep / 2 + 2 * kRowAddresses) % kRowAddresses / kStep;
  auto& votes = table.rotationVotes;
  if (nearest >= votes.size()) return;
  ++votes[nearest];
  const auto* const leader = std::ranges::max_element(votes);
  table.rotation = kStep * static_cast<int>(leader - votes.begin());
  if (*leader <= kMostVotes) return;
  for (int& vote : votes) vote /= 2;
}

void CvxMicroPdfSlotUpdate(RowTable& table, MicroPdfSlot& slot, const MicroPdfHit& hit, int weight) {
  constexpr int kFullConfidence = 16;
  if (slot.confidence > 0 && slot.value == hit.value) {
    const bool confirms = slot.confidence + weight > kFullConfidence && weight > kLoneHitWeight;
    if (confirms && !std::exchange(slot.confirmed, true)) ++table.confirmedSlots;
    slot.confidence = std::min(slot.confidence + weight, kFullConfidence);
    slot.sighting = hit.sighting;
  } else if (slot.confidence > weight) {
    slot.confidence -= weight;
  } else {
    slot = {static_cast<int16_t>(hit.value), static_cast<int8_t>(weight), false, hit.sighting};
    table.changed = true;
  }
}

// The line may have left the row between address and codeword. Of three neighbouring rows only one has the
// codeword's cluster, and only that slot is ever looked at.
void Store(RowTable& table, const MicroPdfHit& hit, int weight) {
  for (const int slip : {0, 1, kRowAddresses - 1}) {
    CvxMicroPdfSlotUpdate(table, table.slots[(hit.address + slip) % kRowAddresses][PlaceOf(hit)][hit.cluster], hit,
                          weight);
  }
}

void RecordExtent(CorvexaContext& ctx, const Chain& chain, const PieceKind& kind) {
  const bool reversed = IsReversed(*chain.front());
  const int first = (reversed ? chain.back() : chain.front())->entry - kHitElements;
  CvxSpan span{first, first + kind.elements};
  const bool hasStopBar =
      kind.last == kBeforeRight && (reversed ? span.start > 0 : span.end + 1 < ctx.line.edges.Count());
  (reversed ? span.start : span.end) += hasStopBar ? (reversed ? -1 : 1) : 0;
  ctx.linear.span = span;
  ctx.linear.reversed = reversed;
  ctx.linear.modules = kind.modules + hasStopBar;
  ctx.linesToKeepEdgeParams = 1;
}

void FilePiece(CorvexaContext& ctx, Chain chain) {
  RowTable& table = ctx.microPdf.table;
  if (chain.size() == 1) return Store(table, *chain.front(), kLoneHitWeight);
  if (IsReversed(*chain.front())) std::ranges::reverse(chain);
  const PieceKind* const kind = KindOf(chain);
  if (kind == nullptr) return;

  for (int columns = kind->fewestColumns; columns <= kind->mostColumns; ++columns) {
    CvxMicroPdfVoteColumns(table, columns, kind->columnVotes);
  }
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i > 0 && PlaceOf(*chain[i]) != kAfterCentre)
      CvxMicroPdfVoteRapOffset(table, chain[i - 1]->address, chain[i]->address);
    Store(table, *chain[i], kind->weight);
  }
  const bool wholeRow = kind->first == kAfterLeft && kind->last == kBeforeRight;
  const bool trusted = wholeRow && (kind->mostColumns == 3 || kind->mostColumns == table.columns);
  ctx.result.state = trusted ? CvxState::MicroPdfPieces : CvxState::MicroPdfPiece;
  RecordExtent(ctx, chain, *kind);
}

// A line scanner ticks while its user sweeps it over the symbol.
void Tick(CorvexaContext& ctx) {
  int& confirmed = ctx.microPdf.table.confirmedSlots;
  const bool wanted = !ctx.Is2D() && ctx.menu.On(MenuTag::MicroPdfOn) && ctx.menu.On(MenuTag::Pdf417Ticks);
  if (!wanted || !ctx.result.Is(CvxState::MicroPdfPieces) || confirmed == 0) return;
  ctx.result.state = CvxState::MicroPdfProgress;
  --confirmed;
}

}  // namespace

bool CvxMicroPdfAssemble(CorvexaContext& ctx) {
  if (ctx.microPdf.hits.empty()) return false;
  const auto chains = CvxMicroPdfLinkHits(ctx.microPdf.hits);
  const size_t longest = std::ranges::max_element(chains, {}, &Chain::size)->size();
  for (const Chain& chain : chains) {
    if (chain.size() == longest) FilePiece(ctx, chain);
  }
  Tick(ctx);
  return true;
}

}  // namespace kestro
