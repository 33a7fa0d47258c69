/*
 * Gathers votes for three kinds of DataBar symbol over successive lines and builds a symbol once
 * the votes suffice. Read runs the enabled kinds in a fixed order; each collects the sightings of
 * the line into its own votes and then tries to assemble them. The votes live in the reader and
 * carry over from line to line, while the LineSearch belongs to one line and supplies the extent
 * and direction of the symbol. A line that gives no symbol may still be reported as partial.
 */
#include "decoders/fastlinear/symbols/databar.h"

#include <utility>

namespace kestro::fld {
namespace {

using databar::LineSearch;

// What differs between the kinds: how to look for a sighting at an edge, and how to turn the
// element count of a run into modules. CollectVotes and MakeSymbol are driven by it.
struct Kind {
  FldCodeLetter letter;
  FldDataBarSubtype subtype;
  databar::Sightings (LineSearch::*sightAt)(const Elements& line, int edge);
  int (*runModules)(int elements);
};

constexpr Kind kOmni{FldCodeLetter::DataBarOmni, FldDataBarSubtype::Omni, &LineSearch::OmniAt, databar::OmniRunModules};
constexpr Kind kLimited{FldCodeLetter::DataBarLimited, FldDataBarSubtype::Limited, &LineSearch::LimitedAt,
                        databar::LimitedRunModules};
constexpr Kind kExpanded{FldCodeLetter::DataBarExpanded, FldDataBarSubtype::Expanded, &LineSearch::ExpandedAt,
                         databar::ExpandedRunModules};

LineSearch CollectVotes(const Kind& kind, const Elements& line, auto& votes) {
  LineSearch search;
  // A line of n elements has n + 1 edges, so the end of the line is tried too.
  for (int edge = 0; edge <= line.Count(); ++edge) {
    for (const databar::Sighting& sighting : (search.*kind.sightAt)(line, edge)) votes.Add(sighting);
  }
  return search;
}

Symbol MakeSymbol(const Kind& kind, const LineSearch& search, ByteView text, bool linked, const Settings& settings) {
  Symbol symbol{.letter = kind.letter,
                .aimCode = 'e',
                .extent = {search.RunStart(), search.RunEnd()},
                .moduleCount = kind.runModules(search.RunElements())};
  // The run is given in line order. A reversed symbol begins at its far end, so the ends change
  // places.
  if (search.Reversed()) std::swap(symbol.extent.first, symbol.extent.last);
  if (settings.IsOn(FldProperty::DataBarSubtypeInModifier)) symbol.aimModifier = static_cast<uint8_t>(kind.subtype);
  // With composites disabled, a linked symbol is not withheld on that account.
  if (linked && settings.IsOn(FldProperty::CompositeEnable)) symbol.withheld = Withheld::Composite;
  symbol.text.Assign(text);
  return symbol;
}

Symbol MakeItemSymbol(const Kind& kind, const LineSearch& search, databar::Item item, const Settings& settings) {
  // Exactly enough for a 14-digit GTIN with its identifier 01 in front.
  std::array<uint8_t, 16> buffer;
  TextWriter text(buffer);
  gs1::AppendGtin(text, item.number);
  return MakeSymbol(kind, search, text.Written(), item.linked, settings);
}

std::optional<Symbol> DecodeExpanded(std::span<const int> characters, const LineSearch& search,
                                     const Settings& settings) {
  using enum FldProperty;
  std::array<uint8_t, (databar::kMaxExpandedDataCharacters * databar::kExpandedCharacterBits + 7) / 8> packed;
  BitReader bits = PackWords(characters, databar::kExpandedCharacterBits, packed);
  std::array<uint8_t, kMaxTextLength> buffer;
  TextWriter text(buffer);

  const auto header = databar::DecodeExpandedHeader(bits, text);
  if (!header) return std::nullopt;
  gs1::FieldState field;
  // Decoding goes on from where the header left the bit reader, and appends to the same text. It
  // has to reach the end of the data, or the symbol is dropped.
  if (header->generalPurpose && gs1::DecodeField(bits, field, text) != gs1::FieldEnd::EndOfData) return std::nullopt;
  gs1::DropPaddingSeparator(text);
  if (!settings.AllowsLength(text.Size(), DataBarExpandedMinLength, DataBarExpandedMaxLength)) return std::nullopt;

  Symbol symbol = MakeSymbol(kExpanded, search, text.Written(), header->linked, settings);
  // This comes after MakeSymbol and so takes precedence over a composite mark set there.
  if (settings.IsOn(CouponEnable) && text.Text().starts_with("8110")) symbol.withheld = Withheld::DataBarCoupon;
  return symbol;
}

}  // namespace

LineReading DataBarReader::ReadOmni(const Elements& line) {
  const LineSearch search = CollectVotes(kOmni, line, omni_);
  if (const auto item = omni_.Assemble()) return {MakeItemSymbol(kOmni, search, *item, settings_)};
  const int run = search.RunElements();
  // Once the votes are complete, a failed assembly no longer counts as partial.
  return {.partial = !omni_.Complete() && (run == databar::kOmniHalfElements || run == databar::kWholeSymbolElements)};
}

LineReading DataBarReader::ReadLimited(const Elements& line) {
  const LineSearch search = CollectVotes(kLimited, line, limited_);
  if (const auto item = limited_.Assemble()) return {MakeItemSymbol(kLimited, search, *item, settings_)};
  return {.partial = !limited_.Complete() && search.RunElements() == databar::kWholeSymbolElements};
}

LineReading DataBarReader::ReadExpanded(const Elements& line) {
  const LineSearch search = CollectVotes(kExpanded, line, expanded_);
  const bool voted = search.RunElements() > 0;
  if (!expanded_.Complete()) return {.partial = voted};
  // The votes are emptied as they are taken, so the next line starts afresh even if assembly or
  // decoding fails.
  const auto characters = std::exchange(expanded_, {}).Assemble();
  if (!characters) return {.partial = voted};
  return {DecodeExpanded(*characters, search, settings_)};
}

LineReading DataBarReader::Read(const Elements& line) {
  static constexpr std::pair<FldProperty, LineReading (DataBarReader::*)(const Elements&)> kReaders[] = {
      {FldProperty::DataBarOmniEnable, &DataBarReader::ReadOmni},
      {FldProperty::DataBarLimitedEnable, &DataBarReader::ReadLimited},
      {FldProperty::DataBarExpandedEnable, &DataBarReader::ReadExpanded}};
  bool partial = false;
  for (const auto& [enable, read] : kReaders) {
    if (!settings_.IsOn(enable)) continue;
    const LineReading reading = (this->*read)(line);
    // The kinds after this one get no votes from a line that has already given a symbol.
    if (reading.symbol) return reading;
    partial |= reading.partial;
  }
  return {.partial = partial};
}

}  // namespace kestro::fld
