#include "decoders/corvexa/linear/code128/code128.h"
#include "decoders/corvexa/linear/records/symbols.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::records {
namespace {

using code128::kCharacterModules;

// Answers the start character, or the stop for a symbol that is met from behind.
std::optional<int> CvxCode128EdgeStart(Reader& reader) {
  constexpr int kStartConfidence = 3;
  const CvxElementRecord& quietZone = reader.Ahead(-1);
  const CvxElementRecord& bar = reader.Ahead(0);
  if (bar.shade >= kMidShade || quietZone.shade <= kMidShade || quietZone.width < 2 * bar.width) return std::nullopt;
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

}  // namespace

EdgeRead CvxDecodeCode128Edges(CorvexaContext& ctx, Reader reader) {
  constexpr int kFewestRecords = 10;
  if (!ctx.menu.On(MenuTag::Code128Far) || reader.Remaining() < kFewestRecords) return EdgeRead::NoSymbol;
  const auto first = CvxCode128EdgeStart(reader);
  if (!first) return EdgeRead::NoSymbol;
  const Order order = first == code128::kStop ? Order::Reversed : Order::AsPrinted;

  auto& values = ctx.codewords.values;
  values.Clear();
  values.Push(*first);
  do {
    const auto character = reader.CvxEdgeChar(kCode128Data, order);
    if (!character || !values.Push(character->value)) return EdgeRead::NoSymbol;
  } while (values.back() < code128::kStartA);

  if (order == Order::Reversed) {
    std::ranges::reverse(values);
  } else {
    reader.Take();  // the stop's last bar
  }
  if (values.back() != code128::kStop) return EdgeRead::NoSymbol;
  values.Pop();
  NotePlace(ctx, reader, order);
  return CvxCode128FromCodewords(ctx) ? EdgeRead::Read : EdgeRead::Refused;
}

}  // namespace kestro::records
