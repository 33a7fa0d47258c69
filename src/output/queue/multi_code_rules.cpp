#include "output/queue/multi_code_rules.h"

#include <vector>

#include "frontend/symbology_id_char.h"
#include "output/text_edits.h"
#include "settings/fields/messages.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

constexpr int kMaxRules = kMultiCodeRuleTable.count / 2;
constexpr int kMaxPatternRules = kMultiCodeIdentifierFlags.width;
constexpr uint8_t kAnyUpcEan = 1;

struct Rule {
  uint8_t idChar = 0;
  size_t length = 0;
  bool checksId = false;
  bool checksLength = false;
  std::vector<Bytes> prefixes;  // the data must start with one of them, if there are any

  bool EndsList() const { return !checksId && !checksLength && prefixes.empty(); }
};

Rule PlainRule(const SettingsProfile& profile, int index) {
  Rule rule;
  rule.length = profile[kMultiCodeRuleTable[2 * index]];
  rule.idChar = profile[kMultiCodeRuleTable[2 * index + 1]];
  rule.checksId = rule.idChar != 0;
  rule.checksLength =
      rule.checksId && rule.length != 0 && !id_char::IsUpcEan(rule.idChar) && !id_char::IsDataBar(rule.idChar);
  return rule;
}

Rule PatternRule(const SettingsProfile& profile, int index) {
  constexpr int kPrefixSize = 2;
  constexpr int kPrefixesPerTable = 2;
  Rule rule = PlainRule(profile, index);
  rule.checksId = profile[kMultiCodeIdentifierFlags] >> index & 1;
  rule.checksLength = profile[kMultiCodeLengthFlags] >> index & 1;
  for (const ByteRange table : {kMultiCodePatterns, kMultiCodeFurtherPatterns}) {
    for (int slot = index * kPrefixesPerTable; slot < (index + 1) * kPrefixesPerTable; ++slot) {
      const Bytes prefix = ProfileText(profile, {table.first + slot * kPrefixSize, kPrefixSize});
      if (!prefix.empty()) rule.prefixes.push_back(prefix);
    }
  }
  return rule;
}

std::vector<Rule> ReadRules(const SettingsProfile& profile) {
  const bool patternForm = profile[kMultiCodePatternForm];
  std::vector<Rule> rules;
  for (int index = 0; index < (patternForm ? kMaxPatternRules : kMaxRules); ++index) {
    Rule rule = patternForm ? PatternRule(profile, index) : PlainRule(profile, index);
    if (rule.EndsList()) break;
    rules.push_back(std::move(rule));
  }
  return rules;
}

// What a UPC/EAN result will be once it has been widened for output.
std::optional<uint8_t> WidenedId(const SettingsProfile& profile, uint8_t idChar) {
  if (idChar == id_char::kEan8 && profile[kEan8AsEan13]) return id_char::kEan13;
  const bool isUpcA = idChar == id_char::kUpcA || (idChar == id_char::kUpcE && profile[kUpcEExpand]);
  if (!isUpcA) return std::nullopt;
  return profile[kUpcAAsEan13] ? id_char::kEan13 : id_char::kUpcA;
}

bool DataFits(const Rule& rule, std::string_view data) {
  const auto isPrefix = [data](ByteView prefix) { return data.starts_with(AsText(prefix)); };
  return (!rule.checksLength || data.size() == rule.length) &&
         (rule.prefixes.empty() || std::ranges::any_of(rule.prefixes, isPrefix));
}

}  // namespace

std::optional<RuleMatch> MatchMultiCodeRules(const SettingsProfile& profile, const DecodeResult& result) {
  const auto identifier = SymbologyIdChar(result);
  if (!identifier || identifier->twoParts || !result.partData.empty()) return std::nullopt;

  const std::vector<Rule> rules = ReadRules(profile);
  uint8_t idChar = identifier->character;
  std::optional<uint8_t> widenedId = WidenedId(profile, idChar);
  for (size_t index = 0; index < rules.size(); ++index) {
    const Rule& rule = rules[index];
    if (rule.idChar == kAnyUpcEan && id_char::IsUpcEan(idChar)) idChar = kAnyUpcEan;  // for the later rules too
    const bool idFits = !rule.checksId || rule.idChar == idChar || rule.idChar == widenedId;
    if (idFits && DataFits(rule, AsText(result.data))) return RuleMatch{index, rules.size()};
  }
  return std::nullopt;
}

int MultiCodeRulesInUse(const SettingsProfile& profile) {
  int count = 0;
  for (int index = 0; index < kMaxRules; ++index) count += PlainRule(profile, index).checksId;
  return count;
}

}  // namespace kestro::output
