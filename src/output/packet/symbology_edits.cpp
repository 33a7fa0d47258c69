/*
 * Rewrites a result's data to suit the options of its symbology. ApplySymbologyEdits picks the
 * edits by symbology code, and EditUpcEan picks further by the modifier bits that tell the UPC and
 * EAN kinds apart. The edits cut and add by position, so their order counts: in the UPC edits a
 * leading digit is dropped before a new one goes in front. Widening to EAN-13 also changes the
 * modifiers and idChar, and the steps that follow see the new kind.
 */
#include "output/packet/symbology_edits.h"

#include "output/rewrites/gs1_layouts.h"
#include "output/text_edits.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

constexpr size_t kUpcADigits = 12;
constexpr size_t kEan13Digits = 13;
constexpr std::string_view kSerialsPrefix = "977";

void EditCodabar(const SettingsProfile& profile, Bytes& data) {
  constexpr size_t kClsiLength = 16;  // with start and stop
  if (profile[kCodabarClsi] && data.size() == kClsiLength) {
    const std::string_view text = AsText(data);
    // Offsets 1 to 14 in groups of 1, 4, 5 and 4: "A12345678901234B" becomes "1 2345 67890 1234".
    // Start and stop go, whatever the strip option says.
    data = Join({text.substr(1, 1), " ", text.substr(2, 4), " ", text.substr(6, 5), " ", text.substr(11, 4)});
  } else if (profile[kCodabarStripStartStop]) {
    DropFirst(data);
    DropLast(data);
  }
}

void EditCode39(const SettingsProfile& profile, EditedResult& result) {
  // The letter goes in first, so that it ends up inside the asterisks.
  if (result.Has(modifier::kCode32) && profile[kCode32PrefixA]) Prepend(result.data, "A");
  if (profile[kCode39SendStartStop]) result.data = Join({"*", result.Text(), "*"});
}

// Changes the kind and the identifier along with the digits. For the 14-digit form UPC-A gets both
// its zeros here, 12 to 14 digits, while EAN-8 gets five, 8 to 13, and the last one from
// PadOrDropCheckDigit.
void WidenToEan13(EditedResult& result, std::string_view zeros) {
  Prepend(result.data, zeros);
  result.modifiers = (result.modifiers & ~(modifier::kUpcA | modifier::kEan8)) | modifier::kEan13;
  result.idChar = id_char::kEan13;
}

// The 14-digit form always keeps its check digit.
void PadOrDropCheckDigit(const SettingsProfile& profile, Field sendCheck, Bytes& data) {
  if (profile[kUpcEanAsGtin14]) {
    Prepend(data, "0");
  } else if (!profile[sendCheck]) {
    DropLast(data);
  }
}

void EditUpcE(const SettingsProfile& profile, Bytes& data) {
  const bool letterStandsIn = profile[kUpcELetterReplacesNumberSystem] && profile[kUpcEanLettersInHeader];
  if (!profile[kUpcESendCheck]) DropLast(data);
  if (!profile[kUpcESendNumberSystem] || letterStandsIn) DropFirst(data);
  // Comes last, so that the step above cannot take this zero off again: "01234565" without check
  // digit and number system is "123456", and then "0123456".
  if (profile[kUpcELeadingZero]) Prepend(data, "0");
}

// Keeps the first digit and everything from the twelfth on, because EditUpcA later drops the two
// ends by position. "012345678905" becomes "0678905" with parts 1 and "0123455" with parts 2. The
// caller must pass at least twelve digits, or substr throws.
Bytes SelectUpcAParts(std::string_view digits, int parts) {
  constexpr int kProductDigits = 1;
  constexpr int kMakerDigits = 2;
  return Join({digits.substr(0, 1), parts & kMakerDigits ? digits.substr(1, 5) : "",
               parts & kProductDigits ? digits.substr(6, 5) : "", digits.substr(11)});
}

void EditUpcA(const SettingsProfile& profile, EditedResult& result) {
  // Both wide forms return at once, so the sent parts, the preamble and kUpcASendCheck do not
  // apply to them and the check digit stays.
  if (profile[kUpcEanAsGtin14]) return WidenToEan13(result, "00");
  if (profile[kUpcAAsEan13]) return WidenToEan13(result, "0");

  constexpr int kNumberSystem = 1;
  constexpr int kCountryZero = 2;
  Bytes& data = result.data;
  if (data.size() >= kUpcADigits) data = SelectUpcAParts(result.Text(), profile[kUpcASentParts]);
  if (!(profile[kUpcAPreamble] & kNumberSystem)) DropFirst(data);
  if (profile[kUpcAPreamble] & kCountryZero) Prepend(data, "0");
  if (!profile[kUpcASendCheck]) DropLast(data);
}

void EditEan13(const SettingsProfile& profile, Bytes& data) {
  PadOrDropCheckDigit(profile, kEan13SendCheck, data);
  const std::string_view prefix = Slice(AsText(data), 0, 3);
  const bool isPublication = prefix == kSerialsPrefix || prefix == "978" || prefix == "979";
  if (profile[kEan13CutLast] && !isPublication) DropLast(data);
}

void EditEan8(const SettingsProfile& profile, EditedResult& result) {
  if (profile[kUpcEanAsGtin14] || profile[kEan8AsEan13]) WidenToEan13(result, "00000");
  // kEan8SendCheck also rules a code that was widened to EAN-13; kEan13SendCheck has no say here.
  PadOrDropCheckDigit(profile, kEan8SendCheck, result.data);
  if (profile[kEan8CutLast]) DropLast(result.data);
}

void EditLinkedPart(const SettingsProfile& profile, EditedResult& result) {
  if (!profile[kLinkedPartKeepsGs]) std::erase(result.partData, ascii::kGs);
  const bool isCoupon = result.Has(modifier::kEan13) && result.Text().starts_with("99") && profile[kCouponCode];
  if (profile[kLinkedPartIdentifier] || isCoupon) Prepend(result.partData, "]C1");
}

// ISO 3297.
uint8_t IssnCheckCharacter(std::string_view digits) {
  int sum = 0;
  int weight = 8;
  for (const char digit : digits) sum += (digit - '0') * weight--;
  // The weights run from 8 down to 2. "0317847" sums to 120, 120 % 11 is 10, and the check is 1.
  // The outer % 11 turns 11 into 0 when the sum divides evenly.
  const int check = (11 - sum % 11) % 11;
  return check == 10 ? 'X' : '0' + check;
}

// Takes the seven digits after the prefix and works out a new check character, since the last
// digit belongs to the EAN-13. With hyphen and check on, "9770317847001" gives "0317-8471".
Bytes IssnOf(const SettingsProfile& profile, std::string_view ean13) {
  const std::string_view digits = ean13.substr(kSerialsPrefix.size(), 7);
  Bytes issn = Join({digits.substr(0, 4), profile[kIssnHyphen] ? "-" : "", digits.substr(4)});
  if (profile[kIssnSendCheck]) issn.push_back(IssnCheckCharacter(digits));
  return issn;
}

void EditUpcEan(const SettingsProfile& profile, EditedResult& result) {
  if (result.Has(modifier::kUpcE)) {
    EditUpcE(profile, result.data);
  } else if (result.Has(modifier::kUpcA)) {
    EditUpcA(profile, result);
  } else if (result.Has(modifier::kEan13)) {
    EditEan13(profile, result.data);
  } else if (result.Has(modifier::kEan8)) {
    EditEan8(profile, result);
  }
  if (result.Has(modifier::kLinkedPart)) EditLinkedPart(profile, result);
  // Looks at the data as edited above: a code that has lost its check digit or was padded to 14 is
  // no longer 13 digits long and stays a plain number.
  if (profile[kIssnEnabled] && result.data.size() == kEan13Digits && result.Text().starts_with(kSerialsPrefix)) {
    result.data = IssnOf(profile, result.Text());
  }
}

// "01" and a GTIN-14 with leading zeros is an EAN-13 or UPC-A number.
void ShortenDataBarToUpcEan(EditedResult& result) {
  constexpr std::string_view kDataBarLetters = "y{}";
  const bool isDataBar = kDataBarLetters.find(result.source.symbologyLetter) != kDataBarLetters.npos;
  if (!isDataBar || result.data.size() != kGtinElementLength) return;
  const std::string_view gtin = result.Text().substr(kGtinAi.size());
  // "0100012345678905" loses four characters and becomes "012345678905"; with a single leading
  // zero three go and 13 digits stay.
  if (gtin.starts_with("00")) {
    DropFirst(result.data, kGtinElementLength - kUpcADigits);
  } else if (gtin.starts_with('0')) {
    DropFirst(result.data, kGtinElementLength - kEan13Digits);
  }
}

void EditDataBar(const SettingsProfile& profile, EditedResult& result) {
  const auto optionOn = [&](Field omnidirectional, Field limited) {
    return (result.Is(SymbologyCode::DataBar) && profile[omnidirectional]) ||
           (result.Is(SymbologyCode::DataBarLimited) && profile[limited]);
  };
  // A code that loses its AI here is too short for ShortenDataBarToUpcEan, which wants the full
  // element. The check digit is dropped after that call for the same reason.
  if (optionOn(kDataBarOmniStripAi, kDataBarLimitedStripAi)) DropFirst(result.data, kGtinAi.size());
  if (profile[kDataBarAsUpcEan]) ShortenDataBarToUpcEan(result);
  if (optionOn(kDataBarOmniStripCheck, kDataBarLimitedStripCheck)) DropLast(result.data);
}

void KeepElevenCharacters(Bytes& data) {
  constexpr size_t kShortest = 22;
  constexpr size_t kLongest = 34;
  if (data.size() >= kShortest && data.size() <= kLongest) data.resize(11);
}

// A product label with data identifiers becomes its serial number ("S"), a tab and its part number ("1P").
void ExtractLabelFields(Bytes& data) {
  constexpr size_t kSerialLength = 10;
  constexpr size_t kMaxTrailerLength = 3;
  constexpr size_t kMinPartNumber = 10;
  constexpr size_t kMaxPartNumber = 22;
  const std::string_view label = AsText(data);
  if (!label.starts_with("[)>") || label.size() <= 1 + kSerialLength + kMaxTrailerLength) return;

  // The mark stands before ten serial characters, with up to three more behind them. In a label of
  // 40 characters the search runs back from offset 29, and a mark at 26 to 29 is accepted.
  const size_t lastPlaceOfSerialMark = label.size() - kSerialLength - 1;
  const size_t serialMark = label.rfind('S', lastPlaceOfSerialMark);
  const size_t partMark = label.find("1P");
  const size_t partEnd = label.find("P2M");
  if (serialMark == label.npos || partMark == label.npos || partEnd == label.npos) return;
  if (serialMark + kMaxTrailerLength < lastPlaceOfSerialMark || partEnd > serialMark) return;

  const std::string_view partNumber = Slice(label, partMark + 2, partEnd);
  if (partNumber.size() < kMinPartNumber || partNumber.size() > kMaxPartNumber) return;
  data = Join({label.substr(serialMark + 1, kSerialLength), "\t", partNumber});
}

}  // namespace

void ApplySymbologyEdits(const SettingsProfile& profile, EditedResult& result) {
  using enum SymbologyCode;
  if (result.Is(Codabar)) EditCodabar(profile, result.data);
  if (result.Is(Code39)) EditCode39(profile, result);
  if (result.Is(UpcEan)) EditUpcEan(profile, result);
  // Called for any symbology, because it makes its own checks of code and letter.
  EditDataBar(profile, result);
  if (result.Is(DataMatrix) && profile[kDataMatrixKeepEleven]) KeepElevenCharacters(result.data);
  if (result.Is(Pdf417) && profile[kPdf417LabelFields]) ExtractLabelFields(result.data);
}

}  // namespace kestro::output
