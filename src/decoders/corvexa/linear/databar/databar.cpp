/*
 * Gathers GS1 DataBar characters from single lines into votes, and makes a result once the votes
 * form a symbol. The functions called for an entry add sightings to ctx.dataBar; those called
 * after a line write ctx.result, or may report an incomplete symbol as in view. Votes live on
 * between lines, while the line search is renewed. The three variants collect separately, but a
 * finished result of one clears them all.
 */
#include "decoders/corvexa/linear/databar/databar.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/gs1_field.h"
#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro {
namespace {

using databar::LineSearch;

constexpr CvxAimId kAimId{'e', '0'};
constexpr int kPieceElements = databar::kCharacterElements + databar::kFinderElements;
// A piece is a data character with its finder; a pair adds the character on the finder's other
// side.
constexpr int kPairElements = kPieceElements + databar::kCharacterElements;

// aimedElements: how many elements before the entry count for the aim window.
template <auto kSightAt>
void Collect(CorvexaContext& ctx, auto& collection, int entry, int aimedElements) {
  // An entry may give several sightings. Each one votes, even outside the aim window; a single one
  // inside sets the flag, which then holds until CvxDataBarReset.
  for (const databar::Sighting& sighting : (collection.line.*kSightAt)(Elements(ctx.line.edges.positions), entry)) {
    collection.votes.Add(sighting);
    if (CvxCheckAimWindow(ctx, {entry - aimedElements, entry})) collection.aimedAt = true;
  }
}

void TakeRunAsSpan(CorvexaContext& ctx, const LineSearch& line, int modules) {
  ctx.linear.span = {line.RunStart(), line.RunEnd()};
  ctx.linear.reversed = line.Reversed();
  ctx.linear.modules = modules;
}

// Has the completion read more lines, across this row and beside it.
void ReportRowInView(CorvexaContext& ctx, const LineSearch& line, int modules) {
  constexpr int kLinesReadAlike = 3;
  TakeRunAsSpan(ctx, line, modules);
  ctx.result.state = CvxState::DataBarRowInView;
  ctx.linesToKeepEdgeParams = kLinesReadAlike;
}

CvxAppend Belonging(const CorvexaContext& ctx, bool linked) {
  // The link counts only while composites are enabled; otherwise the symbol stands alone.
  return linked && ctx.menu.On(MenuTag::CompositeOn) ? CvxAppend::CompositeLinear : CvxAppend::None;
}

void MakeItemResult(CorvexaContext& ctx, CvxLetter letter, databar::Item item) {
  ctx.result.Reset();
  gs1::AppendGtin(ctx.result.message, item.number);
  ctx.result.MarkRead(letter, kAimId, Belonging(ctx, item.linked));
  // This also wipes the line search, so callers must take the span from it first.
  CvxDataBarReset(ctx);
}

std::optional<databar::ExpandedHeader> WriteExpandedMessage(MxResult& result, std::span<const int> characters) {
  // Rounded up to whole bytes: 252 bits need 32 bytes.
  std::array<uint8_t, (databar::kMaxExpandedDataCharacters * databar::kExpandedCharacterBits + 7) / 8> packed;
  BitReader bits = PackWords(characters, databar::kExpandedCharacterBits, packed);
  result.Reset();
  result.letter = CvxLetter::DataBarExpanded;
  result.aim = kAimId;
  const auto header = databar::DecodeExpandedHeader(bits, result.message);
  // The field continues in the same bit reader, so the header has to be decoded first.
  if (header && header->generalPurpose) CvxDecodeGs1Field(result, bits);
  gs1::DropPaddingSeparator(result.message);
  return header;
}

bool MakeExpandedResult(CorvexaContext& ctx, std::span<const int> characters) {
  using enum MenuTag;
  MxResult& result = ctx.result;
  const auto header = WriteExpandedMessage(result, characters);
  if (!header) return false;

  CvxAppend belonging = Belonging(ctx, header->linked);
  // A linked symbol is not held to the length limits, as its composite component is still to come.
  if (belonging == CvxAppend::CompositeLinear) {
    CvxGs1PrepareContinuation(ctx);
  } else if (!ctx.menu.Allows(result.Length(), DataBarExpandedMin, DataBarExpandedMax)) {
    return false;
  }
  // This choice also replaces a composite link found above.
  if (ctx.Is2D() && ctx.menu.On(Coupon) && result.message.Text().starts_with("8110")) {
    belonging = CvxAppend::CouponCode128;
  }
  result.MarkRead(CvxLetter::DataBarExpanded, result.aim, belonging);
  return true;
}

}  // namespace

void CvxDataBarReset(CorvexaContext& ctx) { ctx.dataBar = {}; }

void CvxDataBarAge(CorvexaContext& ctx) {
  ctx.dataBar.omni.votes.Age();
  ctx.dataBar.limited.votes.Age();
  ctx.dataBar.expanded.votes.Age();
}

void CvxDataBarLineReset(CorvexaContext& ctx) {
  // Votes and aim flags stay, so pieces from earlier lines still count.
  ctx.dataBar.omni.line = ctx.dataBar.limited.line = ctx.dataBar.expanded.line = {};
}

void CvxDataBarPairAt(CorvexaContext& ctx, int entry) {
  Collect<&LineSearch::OmniAt>(ctx, ctx.dataBar.omni, entry, kPieceElements);
}

// The search tells the direction from the colour of the first element.
void CvxDataBarLimitedAtEven(CorvexaContext& ctx, int entry) {
  Collect<&LineSearch::LimitedAt>(ctx, ctx.dataBar.limited, entry, 2 * databar::kLimitedElements);
}

void CvxDataBarLimitedAtOdd(CorvexaContext& ctx, int entry) { CvxDataBarLimitedAtEven(ctx, entry); }

void CvxDataBarExpandedAt(CorvexaContext& ctx, int entry) {
  Collect<&LineSearch::ExpandedAt>(ctx, ctx.dataBar.expanded, entry, kPieceElements - 1);
}

// After a wrong checksum the votes stay, so that further lines can outvote the misread.
void CvxDataBarAssemble(CorvexaContext& ctx) {
  constexpr int kRowInViewModules = 32;
  const auto& [votes, aimedAt, line] = ctx.dataBar.omni;
  if (!aimedAt) return;
  const int run = line.RunElements();
  if (const auto item = votes.Assemble()) {
    TakeRunAsSpan(ctx, line, databar::OmniRunModules(run));
    // Votes that are complete but do not assemble report nothing. While they are incomplete, only
    // a run of exactly one half or the whole symbol is reported; other lengths leave the result
    // alone.
    MakeItemResult(ctx, CvxLetter::DataBar, *item);
  } else if (!votes.Complete() && (run == databar::kOmniHalfElements || run == databar::kWholeSymbolElements)) {
    ReportRowInView(ctx, line, run == databar::kOmniHalfElements ? kRowInViewModules : databar::OmniRunModules(run));
  }
}

void CvxDataBarLimitedAssemble(CorvexaContext& ctx) {
  const auto& [votes, aimedAt, line] = ctx.dataBar.limited;
  if (!aimedAt) return;
  const int run = line.RunElements();
  if (const auto item = votes.Assemble()) {
    TakeRunAsSpan(ctx, line, databar::LimitedRunModules(run));
    MakeItemResult(ctx, CvxLetter::DataBarLimited, *item);
  } else if (!votes.Complete() && run == databar::kWholeSymbolElements) {
    TakeRunAsSpan(ctx, line, databar::LimitedRunModules(run));
    ctx.result.state = CvxState::DataBarLimitedInView;
  }
}

void CvxDataBarExpandedAssemble(CorvexaContext& ctx) {
  const auto& [votes, aimedAt, line] = ctx.dataBar.expanded;
  if (!aimedAt) return;
  const int run = line.RunElements();
  if (!votes.Complete()) {
    // One full pair within this line is enough for a report, even if earlier lines gave the other
    // characters.
    if (run >= kPairElements) ReportRowInView(ctx, line, databar::ExpandedRunModules(run));
    return;
  }
  const auto characters = votes.Assemble();
  if (characters && MakeExpandedResult(ctx, *characters)) {
    TakeRunAsSpan(ctx, line, databar::ExpandedRunModules(run));
  }
  // The votes go whether or not a message came out, so after a failure the characters must be seen
  // afresh. This comes last because line refers into the cleared state.
  CvxDataBarReset(ctx);
}

}  // namespace kestro
