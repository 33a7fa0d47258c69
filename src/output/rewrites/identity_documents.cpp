#include "output/rewrites/identity_documents.h"

#include "output/text_edits.h"

namespace kestro::output {
namespace {

namespace record_layout {
constexpr size_t kLength = 531;
constexpr size_t kSignatureAt = 24;
constexpr std::string_view kSignature = "PubDSK_1";
constexpr size_t kNumberAt = 48;
constexpr size_t kNumberLength = 10;
constexpr size_t kNamesAt[] = {58, 81, 104, 127};
constexpr size_t kSexAt = 151;
constexpr size_t kBirthDateAt = 152;  // year, month, day
constexpr size_t kBloodGroupAt = 166;
}  // namespace record_layout

// The lines of a three-line zone (ICAO 9303, TD1), joined.
namespace zone_layout {
constexpr size_t kLineLength = 30;
constexpr size_t kShortest = 51;
constexpr std::string_view kEndOfFirstLine = "<<<<<<<<<<";
constexpr size_t kBirthDateAt = kLineLength;
constexpr size_t kBirthDateLength = 6;
constexpr size_t kSexAt = kLineLength + 7;
}  // namespace zone_layout

constexpr char kFiller = '<';

// The holder's number follows the nationality "COL" in the second line. Any one of its letters is enough to find it,
// since the others may have been read as digits.
std::string_view BehindNationality(std::string_view secondLine) {
  const size_t letter = Before(Before(secondLine, kFiller), '\0').find_first_of("COL");
  if (letter == secondLine.npos) return {};
  std::string_view rest = secondLine.substr(letter);
  if (rest.starts_with('C')) rest = Slice(rest, 3);
  if (rest.starts_with('O')) rest = Slice(rest, 2);
  if (rest.starts_with('L')) rest = Slice(rest, 1);
  return rest;
}

// The text starts with fillers, and the line's check digit behind them is left out.
void AppendNames(Bytes& fields, std::string_view text) {
  for (bool isFirst = true; !text.empty(); isFirst = false) {
    text = Slice(text, text.find_first_not_of(kFiller));
    const std::string_view name = Before(text, kFiller);
    Append(fields, Join({"\t", name.empty() ? " " : name.substr(isFirst ? 1 : 0)}));
    text.remove_prefix(name.size());
  }
}

}  // namespace

std::optional<Bytes> IdentityRecordFields(std::string_view record) {
  using namespace record_layout;
  if (record.size() != kLength || !record.substr(kSignatureAt).starts_with(kSignature)) return std::nullopt;
  Bytes fields = ToBytes(record.substr(kNumberAt, kNumberLength));
  for (const size_t at : kNamesAt) Append(fields, Join({"\t", Before(record.substr(at), '\0')}));
  const std::string_view born = record.substr(kBirthDateAt);
  Append(fields, Join({"\t", record.substr(kSexAt, 1), "\t", born.substr(6, 2), born.substr(4, 2), born.substr(0, 4),
                       "\t", record.substr(kBloodGroupAt, 2)}));
  return fields;
}

bool IsIdentityZone(std::string_view text) {
  using namespace zone_layout;
  return text.size() >= kShortest && text.substr(0, kLineLength).ends_with(kEndOfFirstLine) &&
         text[kLineLength] != kFiller && text[kLineLength] != '\0';
}

std::optional<Bytes> IdentityZoneFields(std::string_view zone) {
  using namespace zone_layout;
  const std::string_view rest = BehindNationality(zone.substr(kLineLength));
  const size_t numberLength = rest.find(kFiller);
  const std::string_view sex = zone.substr(kSexAt, 1);
  if (numberLength >= kLineLength || (sex != "F" && sex != "M")) return std::nullopt;

  Bytes fields = ToBytes(rest.substr(0, numberLength));
  AppendNames(fields, Before(rest.substr(numberLength), '\0'));
  Append(fields, Join({"\t", zone.substr(kBirthDateAt, kBirthDateLength), "\t", sex}));
  return fields;
}

}  // namespace kestro::output
