// The grouping rule of PDF417: Macro PDF417 segments, and the two-dimensional part of a composite or of TLC39.
#include <algorithm>
#include <charconv>
#include <optional>

#include "frontend/grouping/arrival.h"

namespace kestro::grouping {
namespace {

// The engines leave the control block of ISO/IEC 15438, Annex H behind the data, each codeword as a backslash and
// three digits.
constexpr size_t kEscapeLength = 4;
constexpr int kBeginControlBlock = 928;
constexpr int kLastSegmentMark = 922;
constexpr int kOptionalFieldMark = 923;
constexpr int kRemoveControlBlock = 2;

struct ControlBlock {
  size_t start = 0;
  std::optional<int> segment;
  std::string_view fileId;  // its codewords as they stand
  bool lastSegment = false;
};

std::optional<int> CodewordAt(std::string_view text, size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\') return std::nullopt;
  const char* end = text.data() + at + kEscapeLength;
  unsigned value = 0;
  if (std::from_chars(text.data() + at + 1, end, value).ptr != end) return std::nullopt;
  return value;
}

// The file id runs from the segment number to the optional fields or the end of the block.
std::string_view FileIdAt(std::string_view text, size_t from) {
  size_t end = from;
  for (auto codeword = CodewordAt(text, end);
       codeword && *codeword != kOptionalFieldMark && *codeword != kLastSegmentMark; codeword = CodewordAt(text, end)) {
    end += kEscapeLength;
  }
  return text.substr(std::min(from, text.size()), end - from);
}

std::optional<ControlBlock> FindControlBlock(std::string_view text) {
  for (size_t start = text.size(); start >= kEscapeLength;) {
    start -= kEscapeLength;
    const auto codeword = CodewordAt(text, start);
    if (!codeword) break;
    if (*codeword != kBeginControlBlock) continue;

    ControlBlock block{.start = start,
                       .lastSegment = CodewordAt(text, text.size() - kEscapeLength) == kLastSegmentMark};
    if (const auto low = CodewordAt(text, start + 2 * kEscapeLength)) {
      block.segment = 1000 * CodewordAt(text, start + kEscapeLength).value_or(0) + *low;
    }
    block.fileId = FileIdAt(text, start + 3 * kEscapeLength);
    return block;
  }
  return std::nullopt;
}

// A gap leaves the group larger than its records, and such a group is dropped.
void NumberSegmentsFromZero(GroupRecords& records) {
  const auto [lowest, highest] = std::ranges::minmax_element(records, {}, &SdResult::sequence);
  const int first = lowest->sequence;
  const int count = highest->sequence - first + 1;
  for (SdResult& record : records) record.JoinGroup(GroupKind::MacroPdf417, record.sequence - first, count);
}

RuleOutcome MacroRule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  const auto block = FindControlBlock(symbol.Text());
  if (!block) return arrival.Alone();
  if (arrival.properties.macroPdf417Collect == 0 || !block->segment) {
    if (arrival.properties.macroEscapeRemoval == kRemoveControlBlock) symbol.data.Resize(block->start);
    return arrival.Alone();
  }
  // A segment of another file: the user has gone on to the next document.
  const bool otherFile = arrival.Collects(GroupKind::MacroPdf417) && arrival.group.macroFileId != block->fileId;
  if (arrival.CollectsOtherThan(GroupKind::MacroPdf417) || otherFile) return RuleOutcome::Restart;
  if (std::ranges::count(arrival.earlier, *block->segment, &SdResult::sequence) != 0) return RuleOutcome::Duplicate;

  arrival.group.macroFileId = block->fileId;
  symbol.data.Resize(block->start);
  symbol.JoinGroup(GroupKind::MacroPdf417, *block->segment, 1);
  if (!block->lastSegment) return arrival.Hold(GroupKind::MacroPdf417);
  NumberSegmentsFromZero(arrival.group.records);
  return RuleOutcome::Complete;
}

// TLC39 spells digits with punctuation, which PDF417 packs more tightly beside letters.
uint8_t Tlc39Character(uint8_t encoded) {
  constexpr std::string_view kDigits = ";<>@[\\]_`~";
  const size_t digit = kDigits.find(static_cast<char>(encoded));
  if (digit != std::string_view::npos) return '0' + digit;
  return encoded == '*' ? ascii::kGs : encoded;
}

// Wraps the six-digit equipment code and the serial number in an ISO/IEC 15434 envelope: format 06 with data
// identifiers when the serial number begins with a letter, else format 05 with GS1 application identifiers.
bool JoinTlc39(SdResult& message, ByteView serialPart) {
  constexpr size_t kEquipmentCodeLength = 6;
  if (!AppendData(message, serialPart) || message.data.size() < kEquipmentCodeLength) return false;
  const std::span<uint8_t> serial = std::span(message.data).subspan(kEquipmentCodeLength);
  std::ranges::transform(serial, serial.begin(), Tlc39Character);

  const bool lettered = !serial.empty() && IsUpper(serial.front());
  message.codeLetter = code_letter::kTlc39;
  message.SetAim('L', '2');
  return message.data.Insert(kEquipmentCodeLength, AsBytes(lettered ? "\035S" : "\0358004")) &&
         message.data.Insert(0, AsBytes(lettered ? "[)>\03606\0356P" : "[)>\03605\035906P")) &&
         AppendData(message, AsBytes("\036\004"));
}

RuleOutcome LinkedPartRule(const Arrival& arrival) {
  const KeptProperties& properties = arrival.properties;
  GroupRecords& records = arrival.group.records;
  arrival.symbol.JoinGroup(GroupKind::Composite, 1, 2);
  arrival.symbol.SetAim('e', '0');
  const bool tlc39 = arrival.Follows(SdSymbology::Code39);
  if (tlc39 && !JoinTlc39(records[0], arrival.symbol.data)) return RuleOutcome::Refuse;

  int length = records[0].data.Count();
  if (properties.Conversion() == Gs1Conversion::Off && records.size() > 1) length += records[1].data.Count();
  if (length < properties.compositeMinLength || length > properties.compositeMaxLength) return RuleOutcome::Refuse;
  return tlc39 ? arrival.Joined() : RuleOutcome::Complete;
}

}  // namespace

RuleOutcome Pdf417Rule(const Arrival& arrival) {
  const LinkKind link = arrival.symbol.linkKind;
  if (link == LinkKind::None) return MacroRule(arrival);
  if (link >= LinkKind::FirstTwoDimensional && link <= LinkKind::LastTwoDimensional) return LinkedPartRule(arrival);
  return RuleOutcome::Hold;
}

}  // namespace kestro::grouping
