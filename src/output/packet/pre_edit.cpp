/*
 * Copies a decoded result and takes it through three stages in a fixed order: control characters,
 * the symbology's own options, then the programmed formats. Each stage works on what the one
 * before left, so the lengths and positions that a format tests are those of the edited data. The
 * symbology letter goes in front last, where no format can see it.
 */
#include "output/packet/pre_edit.h"

#include "output/packet/code_identifiers.h"
#include "output/packet/format_table.h"
#include "output/packet/key_names.h"
#include "output/packet/rule_program.h"
#include "output/packet/symbology_edits.h"
#include "output/text_edits.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/scan.h"

namespace kestro::output {
namespace {

constexpr std::string_view kGs = "\x1D";
constexpr std::string_view kGsAsNumber = "#29";
constexpr std::string_view kCrAsNumber = "#13";

Bytes NameControlBytes(ByteView data) {
  Bytes named;
  for (const uint8_t byte : data) {
    if (IsControlByte(byte) && byte != ascii::kNul) {
      Append(named, Join({"[", ControlName(byte), "]"}));
    } else {
      named.push_back(byte);
    }
  }
  return named;
}

// The order matters. Line feeds and "$M" become carriage returns first, so that one at the end can
// still turn into "#13". Once GS is spelled out, the later GS steps find none.
void ConvertControlCharacters(const SettingsProfile& profile, Bytes& data) {
  if (profile[kLfAsCr]) std::ranges::replace(data, '\n', '\r');
  if (profile[kDollarMAsCr]) data = ReplaceAll(data, "$M", "\r");
  if (profile[kGsSpelledOut]) data = ReplaceAll(data, kGs, "#GS#");
  if (profile[kGsAndFinalCrAsNumbers]) {
    data = ReplaceAll(data, kGs, kGsAsNumber);
    if (AsText(data).ends_with('\r')) {
      DropLast(data);
      Append(data, kCrAsNumber);
    }
  }
  if (profile[kGsAsNumberWithEndMark]) {
    data = ReplaceAll(data, kGs, kGsAsNumber);
    // The mark is added whatever the data ends with, even to empty data.
    Append(data, kCrAsNumber);
  }
  if (profile[kControlBytesAsNames]) data = NameControlBytes(data);
}

// All three read the data as the symbology edits left it, so a later one replaces the work of an earlier one.
void ApplyProgrammedFormats(const PacketContext& context, EditedResult& result) {
  const SettingsProfile& profile = context.profile;
  // A copy, because the item number step may cut result while the format table and the rules still
  // need the whole data.
  const EditedResult input = result;

  const bool keyNamesApply =
      profile[kKeyNames] && profile[kStatisticsMode] == 0 && result.source.symbologyClass != SymbologyClass::Area;
  if (keyNamesApply && KeyNameConvert(result)) return;

  ApplyFormatTable(profile, input, result);
  if (profile[kRuleProgramEnabled]) RunRuleProgram(context.ruleProgram, input, result);
}

}  // namespace

EditedResult PreEditResult(const PacketContext& context, const DecodeResult& result) {
  const SettingsProfile& profile = context.profile;
  EditedResult edited(result);
  ConvertControlCharacters(profile, edited.data);
  ApplySymbologyEdits(profile, edited);
  ApplyProgrammedFormats(context, edited);
  // A rule that holds without KeepAffixes sets suppressAffixes, so its data goes out without the
  // letter.
  if (profile[kSymbologyLetterInData] && !edited.suppressAffixes) {
    Prepend(edited.data, SymbologyLetterPrefix(profile, edited));
    edited.idChar = id_char::kCode39;  // such hosts take everything for Code 39 and look at the letter
  }
  return edited;
}

}  // namespace kestro::output
