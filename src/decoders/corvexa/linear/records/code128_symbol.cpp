#include "decoders/corvexa/linear/code128/code128.h"
#include "decoders/corvexa/linear/code128/isbt.h"
#include "decoders/corvexa/linear/code128/symbol.h"
#include "decoders/corvexa/linear/records/symbols.h"
#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::records {
namespace {

using code128::kCharacterModules;

// What stands before a symbol: a quiet zone, or the gap between the two symbols of an ISBT 128 pair, which may be
// narrower.
enum class Gap { QuietZone, WithinPair };

// The gap of a pair is wider than 5/32 of the next 17 elements, as the edge-list reader of pairs asks. Records may
// have merged elements, so the 17 are taken at their mean width, 11/6 of a module.
bool WideGap(const Reader& reader) {
  constexpr int kElements = 17;
  constexpr int kGapShare = 5, kOfWidth = 32;
  const int elementsWidth = reader.scale.Of(kElements * code128::kCharacterModules) / code128::kCharacterElements;
  return reader.Ahead(-1).width * kOfWidth > kGapShare * elementsWidth;
}

// Answers the start character, or the stop for a symbol that is met from behind.
std::optional<int> CvxCode128EdgeStart(Reader& reader, Gap gap) {
  constexpr int kStartConfidence = 3;
  const CvxElementRecord& quietZone = reader.Ahead(-1);
  const CvxElementRecord& bar = reader.Ahead(0);
  if (bar.shade >= kMidShade || quietZone.shade <= kMidShade) return std::nullopt;
  if (gap == Gap::QuietZone ? quietZone.width < 2 * bar.width : !WideGap(reader)) return std::nullopt;
  reader.Calibrate(2, 1);  // from either end, two narrow elements follow the first bar
  const auto first = reader.CvxEdgeChar(kCode128Ends, Order::AsPrinted);
  if (!first) return std::nullopt;
  reader.scale = {reader.WidthTaken(), kCharacterModules, kStartConfidence};
  if (first->value != code128::kStop) return first->value;

  const auto seventh = reader.Take();
  if (!seventh || seventh->width < reader.scale.Of(1) || seventh->width > reader.scale.Of(3)) return std::nullopt;
  reader.scale = {reader.WidthTaken(), Modules(code128::kStopPattern), kStartConfidence};
  return first->value;
}

// The start, data and check characters into the codeword store, and the symbol's place on the line.
bool ReadSymbol(CorvexaContext& ctx, Reader& reader, Gap gap) {
  const auto first = CvxCode128EdgeStart(reader, gap);
  if (!first) return false;
  const Order order = first == code128::kStop ? Order::Reversed : Order::AsPrinted;

  auto& values = ctx.codewords.values;
  values.Clear();
  values.Push(*first);
  do {
    const auto character = reader.CvxEdgeChar(kCode128Data, order);
    if (!character || !values.Push(character->value)) return false;
  } while (values.back() < code128::kStartA);

  if (order == Order::Reversed) {
    std::ranges::reverse(values);
  } else {
    reader.Take();  // the stop's last bar
  }
  if (values.back() != code128::kStop) return false;
  values.Pop();
  NotePlace(ctx, reader, order);
  return true;
}

// The edges of the symbol in ctx.linear, in line order: each record's own where every element kept its record, else
// placed between the symbol's two ends by the patterns of its characters.
EdgeList SymbolEdges(const CorvexaContext& ctx, std::span<const CvxElementRecord> records) {
  const CvxSpan span = ctx.linear.span;
  std::vector<int> modules{0};  // at each edge, from the symbol's first
  for (const int value : ctx.codewords.values) {
    for (const int width : code128::kPatterns[static_cast<size_t>(value)]) modules.push_back(modules.back() + width);
  }
  for (const int width : code128::kStopPattern) modules.push_back(modules.back() + width);

  EdgeList edges;
  const int elements = static_cast<int>(modules.size()) - 1;
  if (span.end - span.start == elements) {
    for (int index = span.start; index <= span.end; ++index) edges.positions.push_back(records[size_t(index)].position);
    return edges;
  }
  const int from = records[size_t(span.start)].position, width = records[size_t(span.end)].position - from;
  const int total = modules.back();
  for (int entry = 0; entry <= elements; ++entry) {
    const int offset = modules[size_t(ctx.linear.reversed ? elements - entry : entry)];
    edges.positions.push_back(from + CvxMulDiv(ctx.linear.reversed ? total - offset : offset, width, total));
  }
  return edges;
}

// Joins the next symbol along the walk to an ISBT 128 symbol in hand, as the edge-list reader does.
void ConcatenateIsbt(CorvexaContext& ctx, const Reader& afterFirst) {
  constexpr int kFewestRecords = 10;
  const CvxIsbtFirst first = CvxIsbtHoldFirst(ctx);
  std::optional<CvxSpan> second;
  for (Reader gap = afterFirst; !second && gap.Take() && gap.Remaining() >= kFewestRecords;) {
    Reader next = gap.FromHere();
    if (ReadSymbol(ctx, next, Gap::WithinPair) && CvxCode128Message(ctx)) second = ctx.linear.span;
  }
  CvxIsbtJoin(ctx, first, second);
}

bool TakenAsIsbt(const CorvexaContext& ctx) {
  return !ctx.result.menuFlag && ctx.menu.On(MenuTag::IsbtOn) && ctx.result.letter == CvxLetter::Code128 &&
         ctx.result.Is(CvxState::Read) && CvxIsIsbt(ctx.result.message.Written());
}

}  // namespace

EdgeRead CvxDecodeCode128Edges(CorvexaContext& ctx, Reader reader) {
  constexpr int kFewestRecords = 10;
  if (!ctx.menu.On(MenuTag::Code128Far) || reader.Remaining() < kFewestRecords) return EdgeRead::NoSymbol;
  if (!ReadSymbol(ctx, reader, Gap::QuietZone)) return EdgeRead::NoSymbol;
  if (!CvxCode128FromCodewords(ctx)) return EdgeRead::Refused;
  if (ctx.result.menuFlag && ctx.result.message.Empty()) {
    const EdgeList edges = SymbolEdges(ctx, reader.Records());
    CvxNoteCalibrationPoints(ctx, edges, {0, edges.Count() - 1}, reader.Records().back().position);
  } else if (TakenAsIsbt(ctx)) {
    ConcatenateIsbt(ctx, reader);
  }
  return EdgeRead::Read;
}

}  // namespace kestro::records
