/*
 * Gathers the pieces of a message that is spread over several symbols, and replaces the current
 * result by the whole message once all are there. CvxAppendResult branches on the `append` of the
 * result: a continued piece is added to one growing buffer, while other parts are classified,
 * checked for range and filed by index. There is one store, ctx.appended, so a part of a different
 * set normally displaces what was gathered. The outcome is left in result.state, and ctx.pair
 * carries the times that decide how long a half may wait for its partner.
 */
#include "decoders/corvexa/core/append_store.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/joined_message.h"
#include "decoders/corvexa/core/set_position.h"

namespace kestro {
namespace {

using Phase = CvxPairTiming::Phase;

// The value of MenuTag::Coupon and MenuTag::CompositeUpc by which a half that has waited too long goes alone.
constexpr int kHalfMayGoAlone = 1;

struct Filing {
  CvxSetKind kind;
  CvxSetPosition position;
};

bool IsUpcHalf(CvxLetter letter) { return letter == CvxLetter::UpcA || letter == CvxLetter::Ean13; }
bool IsCode128Half(CvxLetter letter) { return letter == CvxLetter::Code128 || letter == CvxLetter::Gs1Code128; }

// The subtraction is unsigned, so it survives a wrap of the millisecond timer: from 0xFFFFFFF0 to
// 0x10 are 32 ms. A time of 0, meaning not seen, simply gives a large age once the clock has run
// for a while.
bool OlderThan(const CorvexaContext& ctx, uint32_t time, MenuTag limit) {
  return ctx.Now() - time > static_cast<uint32_t>(ctx.menu[limit]);
}

// Code 39 may send its start character, which belongs in front of the whole message only.
size_t StartCharacters(const MxResult& result) {
  return result.letter == CvxLetter::Code39 && result.message.Text().starts_with('*') ? 1 : 0;
}

void StoreContinuedPiece(CorvexaContext& ctx) {
  CvxAppendStore& store = ctx.appended;
  MxResult& result = ctx.result;
  // Pieces join only within one symbology. A piece of another one starts a new message and drops
  // the old.
  if (store.kind != CvxSetKind::Continued || store.letter != result.letter) {
    store.Reset();
    store.kind = CvxSetKind::Continued;
    store.letter = result.letter;
  }
  const ByteView piece = result.message.Written();
  // The same symbol stays in view for many lines and frames.
  const bool repeated = std::ranges::equal(piece, ByteView(store.continued).last(store.lastPieceSize));
  // A piece that would exceed the capacity is refused as a whole, and the pieces gathered before
  // it stay as they are.
  const bool fits = store.continued.size() + piece.size() <= MxResult::kMessageCapacity;
  if (!repeated && fits) {
    store.continued.insert(store.continued.end(), piece.begin(), piece.end());
    store.lastPieceSize = piece.size();
  }
  result.message.Truncate(0);
  // A repeated piece is reported as stored too, although nothing was added, so the host gets the
  // same answer for each sighting.
  result.state = repeated || fits ? CvxState::SegmentStored : CvxState::Nothing;
}

void EndContinuedMessage(CorvexaContext& ctx) {
  CvxAppendStore& store = ctx.appended;
  MxResult& result = ctx.result;
  // The closing symbol carries no append mark itself; the stored pieces go in front of its own
  // text. With "AB" stored, a closing Code 39 symbol "*CD" gives "*ABCD".
  if (store.kind == CvxSetKind::Continued && store.letter == result.letter && !store.continued.empty()) {
    result.message.Insert(StartCharacters(result), store.continued);
    result.completesSet = true;
    if (result.message.Overflowed()) result.state = CvxState::Nothing;
  }
  // This runs for every result without an append mark, so an ordinary symbol also discards an
  // unfinished set of any other kind.
  store.Reset();
}

// Says where the symbol goes, and gives the halves of a two-part symbol the labels of the whole.
std::optional<Filing> Classify(CorvexaContext& ctx) {
  MxResult& result = ctx.result;
  const auto half = [](CvxSetKind kind, int index) { return Filing{kind, {index, 1, "", CvxState::PartStored}}; };
  switch (result.append) {
    case CvxAppend::Structured:
      if (const auto position = CvxTakeSetPosition(ctx)) return Filing{CvxSetKind::Structured, *position};
      return std::nullopt;
    case CvxAppend::CompositeLinear:
      // A UPC half keeps its own letter and identifier. JoinParts merges neighbours by identifier,
      // so what is set here also decides whether the halves become one segment or two.
      if (result.letter == CvxLetter::Gs1Code128 || result.letter == CvxLetter::DataBar) {
        result.letter = CvxLetter::DataBar;
        if (!ctx.menu.On(MenuTag::Gs1Emulation)) result.aim = {'e', '0'};
      }
      return half(CvxSetKind::Composite, 0);
    case CvxAppend::Composite2D:
      result.letter = CvxLetter::DataBar;
      return half(CvxSetKind::Composite, 1);
    case CvxAppend::Tlc39Linear:
    case CvxAppend::Tlc39Stacked:
      result.letter = CvxLetter::Tlc39;
      result.aim = {'L', '2'};
      // The comparison serves as the index: 0 for the linear half, 1 for the stacked one. Coupons
      // below do the same with UPC and Code 128.
      return half(CvxSetKind::Tlc39, result.append == CvxAppend::Tlc39Stacked);
    case CvxAppend::CouponUpc:
    case CvxAppend::CouponCode128:
      return half(CvxSetKind::Coupon, result.append == CvxAppend::CouponCode128);
    default:
      return std::nullopt;
  }
}

// Protects the indexing of `parts` and keeps a real last index from equalling kLastUnknown, which
// is 64. Without a known last index, 0 to 63 pass; with a last index of 2, an index of 3 is
// refused.
bool IsInRange(const CvxSetPosition& position) {
  const int last = position.lastIndex.value_or(CvxAppendStore::kMaxParts - 1);
  return position.index >= 0 && position.index <= last && last < CvxAppendStore::kMaxParts;
}

// Only structured sets compare the letter, because the two halves of a coupon are of different
// symbologies. A last index that is unknown on either side matches anything.
bool BelongsToStoredSet(const CvxAppendStore& store, const Filing& filing, CvxLetter letter) {
  const std::optional<int> last = filing.position.lastIndex;
  return store.kind == filing.kind && (filing.kind != CvxSetKind::Structured || store.letter == letter) &&
         store.identifier == filing.position.identifier &&
         (!last || store.lastIndex == CvxAppendStore::kLastUnknown || store.lastIndex == *last);
}

// True once per request, and only with a clock.
bool FirstPartOfRequest(CorvexaContext& ctx) {
  // The call itself uses up the Fresh phase, so callers must evaluate it exactly where they do,
  // ahead of their tests of the letter.
  if (!ctx.hasClock || ctx.pair.phase != Phase::Fresh) return false;
  ctx.pair.phase = Phase::Stored;
  return true;
}

void Deliverable(CorvexaContext& ctx) {
  ctx.result.state = CvxState::Read;
  ctx.pair.upcSeen = ctx.pair.code128Seen = 0;
}

// A half stays stored only while it keeps being seen, and a coupon half that stays alone is delivered in the end.
void NoteRepeatedPart(CorvexaContext& ctx, CvxSetKind kind) {
  MxResult& result = ctx.result;
  // A part that is already held brings no progress, so it must not be announced to the host again.
  if (result.Is(CvxState::Progress)) result.state = CvxState::Nothing;
  if (FirstPartOfRequest(ctx) && (IsUpcHalf(result.letter) || IsCode128Half(result.letter))) {
    uint32_t& seen = IsUpcHalf(result.letter) ? ctx.pair.upcSeen : ctx.pair.code128Seen;
    // With a lifetime of 500 ms and a last sighting at 1000, a repeat at 1400 moves the time to
    // 1400, but one at 1600 drops the store. The next sighting then finds no equal part and is
    // stored anew.
    if (OlderThan(ctx, seen, MenuTag::PairLifetimeMs)) {
      if (IsUpcHalf(result.letter)) ctx.pair.phase = Phase::Fresh;
      return ctx.appended.Reset();
    }
    seen = ctx.Now();
  }
  // The result still holds this half's own text, so marking it Read is enough to send it without
  // its partner.
  if (kind == CvxSetKind::Coupon && ctx.hasClock && ctx.menu[MenuTag::Coupon] == kHalfMayGoAlone &&
      OlderThan(ctx, ctx.pair.lastActivity, MenuTag::ConcatenationMs)) {
    Deliverable(ctx);
  }
}

// Halves from different frames may come from different labels.
void ForgetOtherFrames(CorvexaContext& ctx, int index) {
  const CvxLetter letter = ctx.result.letter;
  CvxPairTiming& pair = ctx.pair;
  // For a half, `index == 0` selects the opposite one. A hold lapses when that half comes from
  // another frame, and the Fresh phase then lets the reset below take place.
  if (pair.phase == Phase::Held && ctx.appended.parts[index == 0].frameNumber != ctx.image.frameNumber) {
    pair.phase = Phase::Fresh;
  }
  const bool isHalf = IsUpcHalf(letter) || IsCode128Half(letter) || letter == CvxLetter::DataBar;
  if (!FirstPartOfRequest(ctx) || !isHalf) return;
  // Must precede StorePart, or the new half would be wiped as well. The times restart with it: a
  // UPC half clears the Code 128 time and the reverse, while a DataBar half leaves the Code 128
  // time alone.
  ctx.appended.Reset();
  pair.upcSeen = IsUpcHalf(letter) ? ctx.Now() : 0;
  if (letter != CvxLetter::DataBar) pair.code128Seen = IsCode128Half(letter) ? ctx.Now() : 0;
}

size_t SizeOf(const std::vector<CvxResultSegment>& segments) {
  size_t size = 0;
  for (const CvxResultSegment& segment : segments) size += segment.data.size();
  return size;
}

bool StorePart(CorvexaContext& ctx, const Filing& filing, std::vector<CvxResultSegment> segments) {
  CvxAppendStore& store = ctx.appended;
  CvxAppendStore::Part& part = store.parts[filing.position.index];
  // The part being replaced no longer counts: with 100 bytes stored, exchanging a part of 30 for
  // one of 50 gives 120. Nothing is changed before the capacity test, so a refusal leaves the
  // store intact.
  const size_t size = store.size - SizeOf(part.segments) + SizeOf(segments);
  if (size > MxResult::kMessageCapacity) return false;
  store.size = size;
  store.kind = filing.kind;
  store.letter = ctx.result.letter;
  store.identifier = filing.position.identifier;
  // A symbol that does not tell the last index must not erase one learnt from an earlier symbol.
  store.lastIndex = filing.position.lastIndex.value_or(store.lastIndex);
  part = {std::move(segments), ToBytes(ctx.result.report.Written()), ctx.image.frameNumber};
  return true;
}

// Every index up to the last must be present, in whatever order the parts came. A part whose only
// segment has no data still counts as present. Coupon halves must also share a frame.
bool IsComplete(const CvxAppendStore& store) {
  if (store.lastIndex == CvxAppendStore::kLastUnknown) return false;
  for (int index = 0; index <= store.lastIndex; ++index) {
    if (!store.Has(index)) return false;
  }
  return store.kind != CvxSetKind::Coupon || store.parts[0].frameNumber == store.parts[1].frameNumber;
}

// Neighbouring segments with one symbology identifier become one.
void JoinParts(const CvxAppendStore& store, MxResult& result) {
  result.Reset();
  bool begun = false;
  for (const CvxAppendStore::Part& part : std::span(store.parts).first(store.lastIndex + 1)) {
    for (const CvxResultSegment& segment : part.segments) {
      if (segment.data.empty()) continue;  // stands in for a half that was looked for in vain
      // Parts with the identifiers C1, C1 and Q3 end as two segments, the first holding the data
      // of both C1 parts. A merged segment takes the letter of the later part, except in a coupon,
      // which has a letter of its own.
      if (begun && segment.aim == result.aim) {
        result.letter = store.kind == CvxSetKind::Coupon ? CvxLetter::Coupon : segment.letter;
      } else {
        if (std::exchange(begun, true)) result.NextSegment();
        result.aim = segment.aim;
        result.letter = segment.letter;
      }
      result.message.Put(segment.data);
    }
    result.report.Put(part.report);
  }
}

void CompleteSet(CorvexaContext& ctx) {
  // Joining resets the result, so the state can be set only afterwards, and the check needs the
  // identifier before the store is cleared. A set that fails the check is dropped too and must be
  // gathered from the start.
  JoinParts(ctx.appended, ctx.result);
  Deliverable(ctx);
  if (!CvxCheckJoinedMessage(ctx, ctx.appended.identifier)) ctx.result.state = CvxState::Nothing;
  ctx.appended.Reset();
}

// True when the wait has lasted too long.
bool WaitForOtherHalf(CorvexaContext& ctx, MenuTag limit) {
  // The first call starts the wait and so finds an age of 0; later calls leave the start alone.
  // CvxAppendResult ends the wait when a result is Read.
  if (!std::exchange(ctx.pair.waiting, true)) ctx.pair.lastActivity = ctx.Now();
  return OlderThan(ctx, ctx.pair.lastActivity, limit);
}

// Where a second half is optional, the first is delivered alone after a while.
void LimitWaiting(CorvexaContext& ctx, CvxSetKind kind, bool repeated) {
  if (!ctx.hasClock) return;
  if (kind == CvxSetKind::Composite && ctx.menu[MenuTag::CompositeUpc] == kHalfMayGoAlone) {
    if (WaitForOtherHalf(ctx, MenuTag::CompositeMs)) ctx.result.state = CvxState::Read;
  } else if (kind == CvxSetKind::Coupon && ctx.Is2D()) {
    // In images only a new part restarts the time. The decision to send the half alone falls in
    // NoteRepeatedPart, when the same half is seen again.
    if (!repeated) ctx.pair.lastActivity = ctx.Now();
  } else if (kind == CvxSetKind::Coupon && ctx.menu[MenuTag::Coupon] == kHalfMayGoAlone) {
    if (WaitForOtherHalf(ctx, MenuTag::ConcatenationMs)) Deliverable(ctx);
  }
}

void FilePart(CorvexaContext& ctx, const Filing& filing) {
  CvxAppendStore& store = ctx.appended;
  MxResult& result = ctx.result;
  const int index = filing.position.index;
  result.state = filing.position.meanwhile;
  // Must come before the comparison with the stored part, or equal text at the same index of
  // another set would pass for a repeat.
  if (!BelongsToStoredSet(store, filing, result.letter) && ctx.pair.phase != Phase::Held) store.Reset();

  // A coupon half that the aim-point probe reads is left for the full search, which reads it again.
  if (filing.kind == CvxSetKind::Coupon && ctx.perImage.fastRead) return;
  std::vector<CvxResultSegment> segments = result.earlier;
  segments.push_back({result.aim, result.letter, ToBytes(result.message.Written())});

  const bool repeated = store.parts[index].segments == segments;
  if (repeated) {
    NoteRepeatedPart(ctx, filing.kind);
  } else {
    if (ctx.Is2D()) ForgetOtherFrames(ctx, index);
    if (!StorePart(ctx, filing, std::move(segments))) {
      result.state = CvxState::Nothing;
      return;
    }
  }
  store.latestIndex = index;
  // Kept in a variable because CompleteSet empties the store, after which IsComplete would say no.
  const bool complete = IsComplete(store);
  if (complete) CompleteSet(ctx);
  if (!complete) LimitWaiting(ctx, filing.kind, repeated);
  if (complete && filing.kind == CvxSetKind::Tlc39 && !CvxWrapTlc39(result)) result.state = CvxState::Nothing;
}

}  // namespace

void CvxAppendStore::Reset() {
  // Storing a piece or part in this file sets `kind`, so None means that none is held and the 64
  // parts need no clearing.
  if (kind == CvxSetKind::None) return;
  *this = {};
}

void CvxAppendResult(CorvexaContext& ctx) {
  MxResult& result = ctx.result;
  // DescribeSymbol passes this flag to the host as mustStop, so a value from an earlier result
  // must not linger.
  result.completesSet = false;
  if (result.append == CvxAppend::None) {
    EndContinuedMessage(ctx);
  } else if (result.append == CvxAppend::Continued) {
    StoreContinuedPiece(ctx);
  } else if (const auto filing = Classify(ctx); filing && IsInRange(filing->position)) {
    FilePart(ctx, *filing);
  } else {
    result.state = CvxState::Nothing;
  }
  if (result.Is(CvxState::Read)) ctx.pair.waiting = false;
}

}  // namespace kestro
