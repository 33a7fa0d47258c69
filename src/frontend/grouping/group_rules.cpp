// The choice of a rule, and the rules for matrix symbols, text and postal codes.
#include "frontend/grouping/group_rules.h"

#include <algorithm>
#include <optional>

#include "frontend/aztec_header.h"
#include "frontend/core/ocr_kind.h"
#include "frontend/grouping/arrival.h"

namespace kestro {
namespace {

using grouping::Arrival;

// Relies on ResultList::Admit, which leaves the engine's count and sequence number alone when
// appendInfo reaches the mark. The mark is taken off before any comparison, since the earlier
// records of the group have lost theirs too.
RuleOutcome QrRule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  const bool appended = arrival.properties.qrAppend != 0 && symbol.appendInfo >= kAppendInfoMark;
  if (appended || symbol.appendInfo > kAppendInfoMark) symbol.appendInfo -= kAppendInfoMark;
  if (!appended) return arrival.Alone();

  // The parts of one message share their count and the engine's structured-append value, the parity of the message.
  const auto otherMessage = [&](const SdResult& other) {
    return other.groupSize != symbol.groupSize || other.appendInfo != symbol.appendInfo;
  };
  if (arrival.CollectsOtherThan(GroupKind::QrAppend) || std::ranges::any_of(arrival.earlier, otherMessage)) {
    return RuleOutcome::Restart;
  }
  symbol.groupKind = GroupKind::QrAppend;
  --symbol.sequence;  // the engines count from 1
  // Two engines may read one part in the same frame; counted twice it would complete the message with itself.
  const auto samePart = [&](const SdResult& other) { return other.sequence == symbol.sequence; };
  // An engine number of 0 has become -1 here and names no place. Such a part is not taken for a
  // duplicate; OrderGroup finds its place by position.
  if (symbol.sequence >= 0 && std::ranges::any_of(arrival.earlier, samePart)) return RuleOutcome::Duplicate;
  return arrival.group.records.Count() == symbol.groupSize ? RuleOutcome::Complete : arrival.Hold(GroupKind::QrAppend);
}

RuleOutcome AztecRule(const Arrival& arrival) {
  constexpr size_t kMaxMessageId = 50;
  SdResult& symbol = arrival.symbol;
  const bool appended = symbol.variant >= '6' && symbol.variant <= 'B';  // the AIM modifiers that say so
  const auto header = appended ? ReadAztecHeader(symbol.Text()) : std::nullopt;
  // A symbol without a readable header, or with an id longer than 50 characters, counts as a
  // message of its own.
  if (!header || header->messageId.size() > kMaxMessageId) return arrival.Alone();

  std::string& messageId = arrival.group.aztecMessageId;
  // A position that is already held restarts the group here, whereas QrRule drops only the
  // repeated symbol.
  const auto clashes = [&](const SdResult& other) {
    return other.groupSize != header->count || other.sequence == header->position;
  };
  if (arrival.CollectsOtherThan(GroupKind::AztecAppend) || (!messageId.empty() && messageId != header->messageId) ||
      std::ranges::any_of(arrival.earlier, clashes)) {
    return RuleOutcome::Restart;
  }
  messageId = header->messageId;
  symbol.JoinGroup(GroupKind::AztecAppend, header->position, header->count);
  if (arrival.properties.aztecAppendStripHeader != 0) symbol.data.Erase(0, header->length);
  // With aztecAppend off a full set of parts is still not reported as complete.
  const bool complete = arrival.properties.aztecAppend != 0 && arrival.group.records.Count() == symbol.groupSize;
  return complete ? RuleOutcome::Complete : arrival.Hold(GroupKind::AztecAppend);
}

RuleOutcome OcrLineRule(const Arrival& arrival) {
  const auto line = ZoneLineOf(OcrKind{arrival.symbol.subKind});
  if (!line) return arrival.Alone();

  // The kind is tested first because only a record that passed ZoneLineOf carries ZoneLines; that
  // makes it valid to read otherLine afterwards. A line with an index already held does not
  // belong, so reading the same line twice starts a new group.
  const auto belongs = [&](const SdResult& other) {
    const auto otherLine = ZoneLineOf(OcrKind{other.subKind});
    return other.groupKind == GroupKind::ZoneLines && otherLine->SharesFormat(*line) && otherLine->index != line->index;
  };
  if (!std::ranges::all_of(arrival.earlier, belongs)) return RuleOutcome::Restart;
  const int lineCount = static_cast<int>(line->layout->lineCount);
  arrival.symbol.JoinGroup(GroupKind::ZoneLines, static_cast<int>(line->index), lineCount);
  // The held lines have distinct indexes, so the count alone proves that none is missing. Of three
  // lines, 2, 0 and 1 complete the group as well as 0, 1 and 2.
  return arrival.group.records.Count() == lineCount ? RuleOutcome::Complete : arrival.Hold(GroupKind::ZoneLines);
}

// Of a pair, the symbol nearer to the top left corner of the label comes first.
RuleOutcome KixRule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  // A symbol with a subKind opens the pair. Its position 0 is provisional: the partner's arrival
  // may change it to 1.
  if (symbol.subKind != 0) {
    if (arrival.CollectsOtherThan(GroupKind::KixPair)) return RuleOutcome::Restart;
    symbol.JoinGroup(GroupKind::KixPair, 0, 2);
    return arrival.Hold(GroupKind::KixPair);
  }
  if (arrival.earlier.size() != 1 || !arrival.Collects(GroupKind::KixPair)) return arrival.Alone();

  SdResult& partner = arrival.earlier.front();
  // The sum of the coordinates stands in for the distance from the corner: a symbol at (10, 20)
  // gives 30 and comes before one at (200, 25) with 225. In an upside-down image the comparison is
  // turned round.
  const auto distance = [](const SdResult& record) { return record.corners[0].x + record.corners[0].y; };
  const bool leads = (distance(symbol) < distance(partner)) != arrival.properties.UpsideDown();
  symbol.JoinGroup(GroupKind::KixPair, leads ? 0 : 1, 2);
  partner.sequence = leads ? 1 : 0;
  return RuleOutcome::Complete;
}

}  // namespace

// The rules change the group directly: they set kind, position and size on the new record and may
// edit its data. A rule that returns Restart may have done so already, which does no harm because
// ResultList::Add admits a fresh copy of the symbol.
RuleOutcome ApplyGroupRule(SymbolGroup& group, const KeptProperties& properties) {
  const Arrival arrival{group, properties};
  switch (arrival.symbol.symbology) {
    using enum SdSymbology;
    case UpcEan:
      return grouping::UpcEanRule(arrival);
    case Code128:
    case DataBarFamily:
    case DataBarExpanded:
    case DataBarExpandedStacked:
    case DataBarLimited:
    case DataBarOmni:
    case DataBarStacked:
      return grouping::Code128AndDataBarRule(arrival);
    case Code39:
      return grouping::Code39Rule(arrival);
    case Code93:
      return grouping::Code93Rule(arrival);
    case Codabar:
      return grouping::CodabarRule(arrival);
    case Pdf417:
      return grouping::Pdf417Rule(arrival);
    case QrCode:
      return QrRule(arrival);
    case Aztec:
      return AztecRule(arrival);
    case Ocr:
      return OcrLineRule(arrival);
    case Kix:
      return KixRule(arrival);
    default:
      return arrival.Alone();
  }
}

}  // namespace kestro
