/*
 * Reads GS1 element strings in two ways. Parenthesise is strict: it walks the whole data by the
 * table of identifiers and gives nothing as soon as an element is unknown, incomplete or repeated.
 * FindUdiElements is lenient: it notes only where serial, expiry date and lot start, and the UDI
 * functions cut the fields out between those offsets. Data in an envelope goes through neither and
 * has its own functions.
 */
#include "output/rewrites/gs1_layouts.h"

#include <bitset>
#include <span>

#include "output/text_edits.h"

namespace kestro::output {
namespace {

constexpr size_t kShortestElement = 3;
constexpr size_t kAiLength = 2;
constexpr size_t kDateLength = 6;
constexpr size_t kSerialLength = 20;
constexpr std::string_view kLotAi = "10";
constexpr std::string_view kExpiryAi = "17";
constexpr std::string_view kSerialAi = "21";
constexpr size_t kNowhere = std::string_view::npos;

struct ApplicationIdentifier {
  std::string_view ai;
  size_t length;  // of the value; for a variable one its maximum
  bool variable = false;
  std::string_view usualSuccessor;  // ends the value on labels that leave out the separator
};

constexpr ApplicationIdentifier kIdentifiers[] = {
    {"00", 18},
    {kGtinAi, kGtinElementLength - kAiLength},
    {"11", kDateLength},
    {"13", kDateLength},
    {"15", kDateLength},
    {kExpiryAi, kDateLength},
    {kLotAi, 20, true, kSerialAi},
    {kSerialAi, kSerialLength, true, kLotAi},
    {"22", 29, true},
    {"240", 30, true},
    {"30", 8, true},  // last, since only the compact layout knows it
};

// A separator within the maximum length ends the value. Otherwise the usual successor, the maximum
// or the end of the data does, whichever comes first; npos exceeds every maximum, so a missing
// separator takes this path too. For a lot, "ABC21XYZ" gives "ABC", but "ABC21" stays whole
// because only two characters would be left.
size_t VariableValueLength(const ApplicationIdentifier& identifier, std::string_view rest) {
  size_t length = rest.find(ascii::kGs);
  if (length > identifier.length) {
    const size_t successor = identifier.usualSuccessor.empty() ? kNowhere : rest.find(identifier.usualSuccessor);
    length = std::min({successor, identifier.length, rest.size()});
  }
  // What is too short to be another element belongs to this one.
  return rest.size() - length < kShortestElement ? rest.size() : length;
}

std::optional<std::string_view> ValueOf(const ApplicationIdentifier& identifier, std::string_view rest) {
  if (identifier.variable) return rest.substr(0, VariableValueLength(identifier, rest));
  const std::string_view value = rest.substr(0, identifier.length);
  // A fixed-length value must be complete and all digits, or the whole layout is given up.
  if (value.size() < identifier.length || !AllDigits(value)) return std::nullopt;
  return value;
}

std::optional<Bytes> Parenthesise(std::string_view rest, std::span<const ApplicationIdentifier> known,
                                  std::string_view separator) {
  if (rest.size() < kShortestElement) return std::nullopt;
  Bytes text;
  std::bitset<std::size(kIdentifiers)> seen;
  // Separators ahead of an element are dropped, so one behind a fixed-length value or several in a
  // row do no harm.
  while (!(rest = Slice(rest, rest.find_first_not_of(ascii::kGs))).empty()) {
    const auto identifier = std::ranges::find_if(known, [rest](const auto& one) { return rest.starts_with(one.ai); });
    const size_t index = identifier - known.begin();
    // The test for end() must come before seen[index]: with the full table, the index of an
    // unknown identifier lies outside the bitset.
    if (rest.size() < kShortestElement || identifier == known.end() || seen[index]) return std::nullopt;
    rest.remove_prefix(identifier->ai.size());
    const auto value = ValueOf(*identifier, rest);
    if (!value) return std::nullopt;
    rest.remove_prefix(value->size());
    // The separator goes only between elements: "011234567890123117251231" becomes
    // "(01)12345678901231", the separator and "(17)251231".
    Append(text, Join({seen.any() ? separator : "", "(", identifier->ai, ")", *value}));
    seen[index] = true;
  }
  return text;
}

// Where the first of each of these elements starts.
struct UdiElements {
  size_t serial = kNowhere;
  size_t expiry = kNowhere;
  size_t lot = kNowhere;
};

// Walks the data behind the GTIN up to the first lastAi. The serial is taken to have its full length.
UdiElements FindUdiElements(std::string_view data, std::string_view lastAi) {
  UdiElements found;
  for (size_t at = kGtinElementLength; at + kShortestElement <= data.size();) {
    if (data[at] == ascii::kGs) {
      ++at;
      continue;
    }
    const std::string_view ai = data.substr(at, kAiLength);
    size_t valueLength = 0;
    if (ai == kSerialAi && found.serial == kNowhere) {
      found.serial = at;
      valueLength = kSerialLength;
    } else if (ai == kExpiryAi && found.expiry == kNowhere) {
      found.expiry = at;
      valueLength = kDateLength;
    } else if (ai == kLotAi) {
      found.lot = at;
    }
    if (ai == lastAi) break;
    // Anything not recognised, a repeated serial or expiry date included, is stepped over two
    // characters at a time. A lot's length is unknown, so only its identifier is skipped.
    at += kAiLength + valueLength;
  }
  return found;
}

}  // namespace

std::optional<Bytes> GS1Parenthesise(std::string_view data) {
  return Parenthesise(data, std::span(kIdentifiers).first(std::size(kIdentifiers) - 1), "\r");
}

std::optional<Bytes> GS1ParenthesiseCompact(std::string_view data) { return Parenthesise(data, kIdentifiers, ""); }

// "[)>", RS, two digits of format and a GS.
constexpr size_t kEnvelopeHeaderLength = 7;

bool IsEnvelope(std::string_view data) { return data.size() >= kEnvelopeHeaderLength && data.starts_with("[)>\x1E"); }

std::optional<Bytes> PharmacyRecordOf(std::string_view envelope) {
  constexpr size_t kShortestLabel = 16;
  const std::string_view records = Slice(envelope, kEnvelopeHeaderLength);
  if (envelope.size() < kShortestLabel || !records.starts_with("9N")) return std::nullopt;
  return ToBytes(Before(records, ascii::kRs));
}

Bytes WithVisibleSeparators(std::string_view envelope) {
  Bytes text = ToBytes(envelope);
  std::ranges::replace(text, ascii::kGs, ']');
  return text;
}

std::optional<Bytes> UdiSerial(std::string_view data, std::string_view label) {
  const UdiElements at = FindUdiElements(data, kExpiryAi);
  // The walk stops at the first expiry date, so a serial that was found lies before it. The value
  // runs up to that date, whatever its real length.
  if (at.serial == kNowhere || at.expiry == kNowhere) return std::nullopt;
  return Join({label, Slice(data, at.serial + kAiLength, at.expiry)});
}

std::optional<Bytes> UdiLabelledFields(std::string_view data) {
  const UdiElements at = FindUdiElements(data, kLotAi);
  // kNowhere is the largest size_t, so a missing serial or expiry date fails the comparisons. Only
  // the lot needs a test of its own.
  if (!(at.serial < at.expiry && at.expiry < at.lot && at.lot != kNowhere)) return std::nullopt;
  const auto value = [data](size_t element, size_t end) { return Slice(data, element + kAiLength, end); };
  // The GTIN element starts at offset 0. The lot is written before the expiry date although it
  // follows it in the data.
  return Join({"GTIN:", value(0, at.serial), "\rUID:", value(at.serial, at.expiry), "\rLOT:", value(at.lot, kNowhere),
               "\rEXP:", value(at.expiry, at.lot)});
}

}  // namespace kestro::output
