// The grouping rules of the linear symbologies: coupons, linked symbols, appended pieces and pairs.
#include <optional>

#include "frontend/core/upc_ean_variant.h"
#include "frontend/grouping/arrival.h"
#include "frontend/grouping/group_joining.h"

namespace kestro {

// Run this once per message, and only after pairing, which needs the outer characters to recognise
// a half. A1234B becomes 1234; a second run would take off the 1 and the 4.
void ApplyCodabarStartStop(SdResult& symbol, const KeptProperties& properties) {
  if (properties.codabarSendStartStop != 0) return;
  symbol.data.Pop();
  symbol.data.Erase(0);
}

namespace grouping {
namespace {

// The value of a pairing property that limits the wait by pairTimeoutMs. Zero turns the pairing
// off, and other values wait without using that time.
constexpr int kPairingWithTimeout = 1;
// About 100 seconds for the two-dimensional part to follow.
constexpr int kTlc39TimeoutMs = 99999;

RuleOutcome HoldForPartner(const Arrival& arrival, GroupKind kind, int pairing) {
  return pairing == kPairingWithTimeout ? arrival.HoldFor(kind, arrival.properties.pairTimeoutMs) : arrival.Hold(kind);
}

// The message grows in the first record; the second keeps the latest piece. A piece stays in view for many frames,
// so one that repeats the latest is the same piece again.
RuleOutcome AppendPiece(const Arrival& arrival, GroupKind kind) {
  if (arrival.earlier.empty()) {
    arrival.symbol.JoinGroup(kind, 0, 2);
    return arrival.Hold(kind);
  }
  if (!arrival.Collects(kind)) return RuleOutcome::Restart;
  // This must come before the append, or a piece that stays in view would be added again with each
  // frame. Only the latest piece is compared, so an older one that returns is taken as new text.
  if (arrival.symbol.data == arrival.earlier.back().data) return RuleOutcome::Duplicate;
  if (!AppendData(arrival.earlier.front(), arrival.symbol.data)) return RuleOutcome::TooLong;
  arrival.symbol.JoinGroup(kind, 1, 2);
  // Drops the previous piece, which moves the new one down to index 1. With AB, CD and EF the
  // first record ends as ABCDEF and the second as EF, so the group stays at two records however
  // many pieces come. The symbol must not be used through the arrival after this.
  if (arrival.earlier.size() > 1) arrival.group.records.Erase(1);
  return RuleOutcome::Hold;
}

// Needs a first record, so the callers check that the group collects this kind. Unlike AppendPiece
// it does not look for a repeat: a closing piece equal to the latest one is still appended.
RuleOutcome AppendLastPiece(const Arrival& arrival) {
  return AppendData(arrival.earlier.front(), arrival.symbol.data) ? arrival.Joined() : RuleOutcome::TooLong;
}

// In Code 39 and Code 93 a leading blank says that more follows.
RuleOutcome LeadingBlankRule(const Arrival& arrival, GroupKind kind, bool enabled) {
  // The blank is only a mark and is removed before the data is compared or joined. The symbols "
  // AB", " CD" and "EF" give ABCDEF, the last one closing the message because it has no blank.
  if (enabled && arrival.symbol.Text().starts_with(' ')) {
    arrival.symbol.data.Erase(0);
    return AppendPiece(arrival, kind);
  }
  return arrival.Collects(kind) ? AppendLastPiece(arrival) : arrival.Alone();
}

// The two records of a group, in their order, become the first.
RuleOutcome JoinPair(const Arrival& arrival, size_t overlap) {
  GroupRecords& records = arrival.group.records;
  // Ordering comes first, since the second half may have been scanned before the first. The pair
  // kinds are not merged by OrderAndJoin, so both records are normally still there to be trimmed.
  if (!OrderAndJoin(records, arrival.properties) || records.size() < 2) return RuleOutcome::Refuse;
  // The overlap is cut from both sides of the seam: with an overlap of 1, A12D and D34B become
  // A1234B. The first record must hold at least that many characters, or the subtraction would
  // wrap.
  records[0].data.Erase(records[0].data.size() - overlap, overlap);
  records[1].data.Erase(0, overlap);
  return AppendData(records[0], records[1].data) ? arrival.Joined() : RuleOutcome::Refuse;
}

// Type and prefix must both fit: an EAN-13 number that begins with 5 is no coupon.
bool IsCoupon(const SdResult& symbol) {
  const auto is = [&](UpcEanType type, std::string_view prefix) {
    return symbol.variant == UpcEanVariant{type}.Character() && symbol.Text().starts_with(prefix);
  };
  return is(UpcEanType::UpcA, "5") || is(UpcEanType::Ean13, "99");
}

// The GS1 application identifiers 8100 to 8102 extend a coupon, and 8110 replaces them.
bool IsCouponCode(const SdResult& symbol) {
  return symbol.Text().starts_with("8110") ||
         (symbol.symbology == SdSymbology::Code128 && symbol.Text().starts_with("810"));
}

RuleOutcome CouponCodeRule(const Arrival& arrival) {
  // In strict mode only Code 128 pairs with the UPC or EAN symbol; a DataBar coupon code is then a
  // message of its own.
  const bool pairs = arrival.properties.couponStrict == 0 || arrival.symbol.symbology == SdSymbology::Code128;
  // The coupon code takes position 1 even when it arrives first, so that OrderGroup puts the UPC
  // or EAN symbol in front.
  arrival.symbol.JoinGroup(GroupKind::Coupon, 1, 2);
  if (!arrival.earlier.empty()) {
    const bool complete = pairs && arrival.Collects(GroupKind::Coupon) && arrival.Follows(SdSymbology::UpcEan);
    return complete ? RuleOutcome::Complete : RuleOutcome::Restart;
  }
  if (pairs) return HoldForPartner(arrival, GroupKind::Coupon, arrival.properties.couponPairing);
  // Becomes a group of one, so that the delivery does not count a partner. The kind stays Coupon
  // for the GS1 conversion.
  arrival.symbol.JoinGroup(GroupKind::Coupon, 0, 1);
  return RuleOutcome::Complete;
}

// The place in a pair that an ISBT 128 data identifier has.
std::optional<int> IsbtPairPosition(uint8_t identifier) {
  if (identifier == '<' || identifier == 'W') return 0;
  if (identifier == '>' || identifier == '%') return 1;
  return std::nullopt;
}

// The caller has seen the leading = or &, so the second character decides. Those of a pair get a
// position, another capital letter is a single ISBT 128 symbol, and anything else is ordinary data
// that goes on unchanged. An identifier of 0 stands for a symbol too short to have one.
RuleOutcome IsbtRule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  const uint8_t identifier = symbol.data.size() > 1 ? symbol.data[1] : 0;
  const auto position = IsbtPairPosition(identifier);
  if (!position && !IsUpper(identifier)) return arrival.Alone();
  if (arrival.properties.isbtEnable == 0) return RuleOutcome::Refuse;
  symbol.codeLetter = code_letter::kCode128;
  symbol.aimLetter = 'C';
  if (!position) return arrival.Alone();

  symbol.aimModifier = '4';
  symbol.JoinGroup(GroupKind::IsbtPair, *position, 2);
  if (arrival.earlier.empty()) return arrival.Hold(GroupKind::IsbtPair);
  // The held symbol must have the other position. A second left half therefore replaces the first
  // instead of being joined to it.
  const bool partnerHeld = arrival.Collects(GroupKind::IsbtPair) && arrival.earlier.front().sequence != *position;
  return partnerHeld ? JoinPair(arrival, 0) : RuleOutcome::Restart;
}

}  // namespace

// A coupon waits for its coupon code, and other symbols wait for a PDF417 part if composites are
// on. The coupon test comes first and returns in each case, so a coupon is never held as half of a
// composite while coupon pairing is on.
RuleOutcome UpcEanRule(const Arrival& arrival) {
  const KeptProperties& properties = arrival.properties;
  if (properties.couponPairing != 0 && IsCoupon(arrival.symbol)) {
    arrival.symbol.JoinGroup(GroupKind::Coupon, 0, 2);
    if (arrival.earlier.empty()) return HoldForPartner(arrival, GroupKind::Coupon, properties.couponPairing);
    const bool afterCouponCode = arrival.Follows(SdSymbology::Code128) ||
                                 arrival.Follows(SdSymbology::DataBarExpanded) ||
                                 arrival.Follows(SdSymbology::DataBarExpandedStacked);
    return arrival.Collects(GroupKind::Coupon) && afterCouponCode ? RuleOutcome::Complete : RuleOutcome::Restart;
  }
  // A composite that its engine joined has nothing left to wait for.
  if (properties.compositeUpcEan == 0 || arrival.symbol.wholeComposite) return arrival.Alone();
  if (arrival.CollectsOtherThan(GroupKind::UpcWithPdf417)) return RuleOutcome::Restart;
  // A further UPC or EAN symbol joins the waiting group, again at position 0. Such an arrival also
  // gives ResultList the chance to notice that the time has run out.
  arrival.symbol.JoinGroup(GroupKind::UpcWithPdf417, 0, 2);
  return arrival.HoldFor(GroupKind::UpcWithPdf417, properties.compositeTimeoutMs);
}

// The order of the tests decides where a symbol goes: links, then coupon codes, then appended
// pieces, then ISBT 128. Only a Code 128 symbol that none of these claimed can close an append
// message or be refused for being switched off.
RuleOutcome Code128AndDataBarRule(const Arrival& arrival) {
  const KeptProperties& properties = arrival.properties;
  SdResult& symbol = arrival.symbol;
  if (symbol.linkKind != LinkKind::None) {
    if (symbol.linkKind != LinkKind::Linear && symbol.linkKind != LinkKind::LinearGs1) return RuleOutcome::Hold;
    if (!arrival.earlier.empty()) return RuleOutcome::Restart;
    // With composites off the linear part falls through and is treated like an unlinked symbol.
    if (properties.compositeEnable != 0) {
      symbol.JoinGroup(GroupKind::Composite, 0, 2);
      return arrival.Hold(GroupKind::Composite);
    }
  }
  if (properties.couponPairing != 0 && IsCouponCode(symbol)) return CouponCodeRule(arrival);
  if (properties.code128Append != 0 && symbol.aimModifier == '4') return AppendPiece(arrival, GroupKind::Code128Append);
  if (symbol.Text().starts_with('=') || symbol.Text().starts_with('&')) return IsbtRule(arrival);
  if (symbol.symbology != SdSymbology::Code128) return arrival.Alone();
  if (arrival.Collects(GroupKind::Code128Append)) return AppendLastPiece(arrival);

  // ISBT 128 keeps the engines' Code 128 on even while that is switched off.
  const bool readOnlyForIsbt = properties.isbtEnable != 0 && properties.code128Enable == 0;
  // Reader programming symbols and those with AIM modifier 1, which marks GS1-128, pass all the
  // same.
  if (readOnlyForIsbt && !symbol.readerProgramming && symbol.aimModifier != '1') return RuleOutcome::Refuse;
  return arrival.Alone();
}

RuleOutcome Code39Rule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  if (symbol.linkKind == LinkKind::None) {
    return LeadingBlankRule(arrival, GroupKind::Code39Append, arrival.properties.code39Append != 0);
  }
  if (symbol.linkKind != LinkKind::Tlc39Linear) return RuleOutcome::Hold;
  if (arrival.properties.tlc39Enable == 0) return arrival.Alone();
  // A TLC39 message can only begin in an empty group; after the restart the same symbol is tried
  // again and held.
  if (!arrival.earlier.empty()) return RuleOutcome::Restart;
  symbol.JoinGroup(GroupKind::Composite, 0, 2);
  symbol.codeLetter = code_letter::kTlc39;
  symbol.SetAim('L', '2');
  return arrival.HoldFor(GroupKind::Composite, kTlc39TimeoutMs);
}

RuleOutcome Code93Rule(const Arrival& arrival) {
  return LeadingBlankRule(arrival, GroupKind::Code93Append, arrival.properties.code93Append != 0);
}

// The halves of a pair meet at a stop character D and a start character D, which both fall away.
RuleOutcome CodabarRule(const Arrival& arrival) {
  SymbolGroup& group = arrival.group;
  SdResult& symbol = arrival.symbol;
  const bool startsWithD = symbol.Text().starts_with('D');
  const bool stopsWithD = symbol.Text().ends_with('D');
  // A symbol without a D at either end can be no half, so its start and stop characters can go at
  // once.
  if (arrival.properties.codabarPairing == 0 || (!startsWithD && !stopsWithD)) {
    ApplyCodabarStartStop(symbol, arrival.properties);
    return arrival.Alone();
  }
  if (arrival.CollectsOtherThan(GroupKind::CodabarPair)) return RuleOutcome::Restart;

  symbol.aimModifier = '1';
  if (startsWithD && stopsWithD) {
    // With a D at both ends and nothing held, there is no telling which half this is.
    if (arrival.earlier.empty()) return RuleOutcome::Refuse;
    symbol.JoinGroup(GroupKind::CodabarPair, arrival.earlier.front().sequence == 0 ? 1 : 0, 2);
  } else {
    // A12D ends at the seam and is half 0; D34B begins there and is half 1. The flags record which
    // halves have come, in either order.
    symbol.JoinGroup(GroupKind::CodabarPair, startsWithD ? 1 : 0, 2);
    (startsWithD ? group.codabarSecondHalf : group.codabarFirstHalf) = true;
  }
  if (!group.codabarFirstHalf || !group.codabarSecondHalf) {
    return HoldForPartner(arrival, GroupKind::CodabarPair, arrival.properties.codabarPairing);
  }
  const RuleOutcome outcome = JoinPair(arrival, 1);
  // Only the outer characters are left by now: A1234B goes out as 1234 unless they are to be sent.
  if (outcome == RuleOutcome::Complete) ApplyCodabarStartStop(group.records.front(), arrival.properties);
  return outcome;
}

}  // namespace grouping
}  // namespace kestro
