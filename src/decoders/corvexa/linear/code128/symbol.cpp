/*
 * Reads a Code 128 span into the codeword store and, as a separate step, makes the message from
 * that store. The second step needs no edges, so it also serves codewords found in another way and
 * can be repeated to restore an earlier symbol.
 */
#include "decoders/corvexa/linear/code128/symbol.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code128/characters.h"
#include "decoders/corvexa/linear/code128/data.h"

namespace kestro {
namespace {

using code128::kCharacterElements;
using Method = CvxCode128CharReader::Method;

constexpr int kStopElements = code128::kStopPattern.size();

// Of a symbol with so many characters before its stop.
int SymbolModules(int characters) { return characters * code128::kCharacterModules + Modules(code128::kStopPattern); }

bool CheckCharacterHolds(std::span<const int> values) {
  // The size test comes first: a start and a check character are the least that can be verified.
  return values.size() >= 2 && code128::CheckValue(values.first(values.size() - 1)) == values.back();
}

bool ReadCharacters(CorvexaContext& ctx, CvxSpan span, Method method) {
  const EdgeList& edges = ctx.line.edges;
  CvxCode128CharReader reader(method);
  // Both ends are tried before the data. Seen from the wrong side a stop gives kReversedStop,
  // which settles the direction.
  const auto nearEnd = reader.Read({edges, span, false});
  if (!nearEnd || (!code128::IsStart(*nearEnd) && nearEnd != code128::kReversedStop)) return false;
  const auto farEnd = reader.Read({edges, span, true});
  const bool reversed = nearEnd == code128::kReversedStop;
  const int start = (reversed ? farEnd : nearEnd).value_or(kNoValue);
  if (!code128::IsStart(start) || (!reversed && farEnd != code128::kReversedStop)) return false;

  const CvxElements symbol(edges, span, reversed);
  const int characters = (span.Elements() - kStopElements) / kCharacterElements;
  if (reader.Read(symbol.From(characters * kCharacterElements)) != code128::kStop) return false;
  // A backward symbol meets the line with the stop's seventh element first; skipping it lines the
  // groups of six up with the characters.
  if (!CvxCharWidthsAgree(ctx, span.start + reversed, kCharacterElements, characters + 1)) return false;

  auto& values = ctx.codewords.values;
  values.Clear();
  values.Push(start);
  for (int character = 1; character < characters; ++character) {
    const auto value = reader.Read(symbol.From(character * kCharacterElements));
    // Start and stop values are refused among the data, as is a symbol too long for the store.
    if (!value || *value >= code128::kStartA || !values.Push(*value)) return false;
  }
  if (!CheckCharacterHolds(values)) return false;

  constexpr int kToleratedFifths = 3;
  // With 4 characters, 57 modules over 570 units and a range of 12, this is 6 fifths, so the
  // penalty grows by 3.
  const int spreadInFifthsOfAModule =
      CvxMulDiv(5 * reader.SpreadRange(), SymbolModules(characters), symbol.Width(0, span.Elements()));
  ctx.linear.widthPenalty += std::max(spreadInFifthsOfAModule - kToleratedFifths, 0);
  ctx.linear.reversed = reversed;
  return true;
}

}  // namespace

bool CvxCode128ReadSpan(CorvexaContext& ctx, CvxSpan span) {
  constexpr int kFewestElements = 2 * kCharacterElements + kStopElements;
  constexpr int kSecurityWithoutTable = 3;
  // Whole characters of six and a stop of seven leave a remainder of 1: 19, 25, 31 elements.
  if (span.Elements() < kFewestElements || span.Elements() % kCharacterElements != 1) return false;
  if (ctx.perImage.fastRead) return ReadCharacters(ctx, span, Method::Table);
  // The stricter match goes first; the table is a second chance below security level 3.
  return ReadCharacters(ctx, span, Method::BestMatch) ||
         (ctx.menu[MenuTag::Security] < kSecurityWithoutTable && ReadCharacters(ctx, span, Method::Table));
}

bool CvxCode128Message(CorvexaContext& ctx) {
  constexpr int kShortMessage = 3;  // below this the check character alone is too weak
  const std::span<const int> values = ctx.codewords.values;
  if (!CheckCharacterHolds(values) || !code128::IsStart(values[0])) return false;
  ctx.result.Reset();
  ctx.result.letter = CvxLetter::Code128;
  ctx.result.aim = {'C', '0'};
  // Drops the start and check characters. The cast relies on A, B and C leading the enum in the
  // order of the start values.
  CvxCode128Data(ctx, values.subspan(1, values.size() - 2), static_cast<CvxCode128Start>(values[0] - code128::kStartA));
  ctx.result.voteLevel = ctx.result.Length() < kShortMessage ? 2 : 1;
  ctx.linear.modules = SymbolModules(static_cast<int>(values.size()));
  return !ctx.result.message.Overflowed();
}

}  // namespace kestro
