/*
 * Turns a collected group into the records that are delivered. A group of several is ordered
 * first, because the later steps take record 0 as the start of the message. The first record then
 * gets its GS1 finishing, which may already take in the second one, and last the kinds that form
 * one message are merged. All this happens in place, so a failure can leave the group half
 * changed.
 */
#include "frontend/grouping/group_joining.h"

#include <string_view>

namespace kestro {
namespace {

constexpr size_t kItf14Digits = 14;

// What the finishing of a group does to its first record.
struct Finish {
  std::string_view prefix;
  bool appendSecond = false;
  uint8_t codeLetter = 0;  // 0 keeps it
};

// The application identifier 01 and the zeros that fill the number up to 14 digits.
std::string_view GtinPrefix(uint8_t codeLetter) {
  // With the number behind it each prefix makes 16 characters: 0100 before 12 digits, 01000000
  // before 8, 010 before 13.
  if (codeLetter == code_letter::kUpcA || codeLetter == code_letter::kUpcE) return "0100";
  return codeLetter == code_letter::kEan8 ? "01000000" : "010";
}

Finish FinishOf(const GroupRecords& records, const KeptProperties& properties) {
  const SdResult& first = records.front();
  const Gs1Conversion conversion = properties.Conversion();
  const bool paired = records.size() > 1;
  const std::string_view gtinPrefix = properties.ExpandsToGtin() ? GtinPrefix(first.codeLetter) : "";

  if (conversion != Gs1Conversion::Off && first.groupKind == GroupKind::Coupon) {
    return {gtinPrefix, paired, paired ? code_letter::kCouponPair : uint8_t{0}};
  }
  const bool emulates = properties.ExpandsToGtin() || conversion == Gs1Conversion::Gs1128Unexpanded;
  if (first.linkKind == LinkKind::LinearGs1 || (first.linkKind == LinkKind::Linear && emulates)) {
    return {.appendSecond = true};
  }
  if (first.symbology != SdSymbology::UpcEan) return {};

  const bool withPdf417 =
      paired && first.groupKind == GroupKind::UpcWithPdf417 && records[1].symbology == SdSymbology::Pdf417;
  if (conversion == Gs1Conversion::Ean8AsEan13 && first.codeLetter == code_letter::kEan8) {
    // Five zeros and eight digits make the 13 of an EAN-13, so the code letter has to change with
    // them.
    return {"00000", withPdf417, code_letter::kEan13};
  }
  return {gtinPrefix, withPdf417};
}

bool FinishFirstRecord(GroupRecords& records, const KeptProperties& properties) {
  SdResult& first = records.front();
  if (properties.ExpandsToGtin() && first.symbology == SdSymbology::Interleaved25 &&
      first.data.size() == kItf14Digits) {
    return first.data.Insert(0, AsBytes("01"));
  }
  const Finish finish = FinishOf(records, properties);
  // Leaving here keeps the group's kind and size, which the merge in OrderAndJoin still needs.
  if (finish.prefix.empty() && !finish.appendSecond) return true;

  if (!first.data.Insert(0, AsBytes(finish.prefix))) return false;
  if (finish.appendSecond && records.size() > 1 && !AppendData(first, records[1].data)) return false;
  if (finish.codeLetter != 0) first.codeLetter = finish.codeLetter;
  if (finish.codeLetter == code_letter::kEan13) first.aimModifier = '0';
  if (properties.Conversion() == Gs1Conversion::DataBar) {
    first.SetAim('e', '0');
  } else if (properties.Conversion() == Gs1Conversion::Gs1128 ||
             properties.Conversion() == Gs1Conversion::Gs1128Unexpanded) {
    first.SetAim('C', '1');
  }
  // The record now stands for the whole message. With its kind gone, OrderAndJoin does not append
  // the second record's data once more.
  first.JoinGroup(GroupKind::None, 0, 1);
  return true;
}

bool IsOneMessage(GroupKind kind) {
  return kind == GroupKind::AztecAppend || kind == GroupKind::QrAppend || kind == GroupKind::MacroPdf417 ||
         kind == GroupKind::Composite || kind == GroupKind::ZoneLines;
}

bool MergeIntoFirst(GroupRecords& records) {
  for (size_t i = 1; i < records.size(); ++i) {
    if (!AppendData(records.front(), records[i].data)) return false;
  }
  // The other records stay in the group but no longer count.
  records.front().groupSize = 1;
  return true;
}

}  // namespace

bool OrderAndJoin(GroupRecords& records, const KeptProperties& properties) {
  if (records.size() > 1 && !OrderGroup(records, properties.UpsideDown())) return false;
  if (!FinishFirstRecord(records, properties)) return false;
  return !IsOneMessage(records.front().groupKind) || MergeIntoFirst(records);
}

}  // namespace kestro
