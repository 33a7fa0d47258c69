// The grouping rule of PDF417: Macro PDF417 segments, and the two-dimensional part of a composite or of TLC39.
#include <algorithm>
#include <array>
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
  std::optional<int> segment;  // the segment index, counted from 0
  std::string_view fileId;     // its codewords as they stand
  bool lastSegment = false;
};

std::optional<int> CodewordAt(std::string_view text, size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\') return std::nullopt;
  const char* end = text.data() + at + kEscapeLength;
  unsigned value = 0;
  if (std::from_chars(text.data() + at + 1, end, value).ptr != end) return std::nullopt;
  return value;
}

// The segment index is a five-digit number in two codewords of numeric compaction: base 900, behind the leading 1
// that numeric compaction puts in front of the digits.
std::optional<int> SegmentIndexAt(std::string_view text, size_t at) {
  constexpr int kNumericBase = 900;
  constexpr int kLeadingOne = 100000;
  constexpr int kMostSegments = 99999;
  const auto high = CodewordAt(text, at), low = CodewordAt(text, at + kEscapeLength);
  if (!high || !low || *high >= kNumericBase || *low >= kNumericBase) return std::nullopt;
  const int index = *high * kNumericBase + *low - kLeadingOne;
  if (index < 0 || index >= kMostSegments) return std::nullopt;
  return index;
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

    return ControlBlock{.start = start,
                        .segment = SegmentIndexAt(text, start + kEscapeLength),
                        .fileId = FileIdAt(text, start + 3 * kEscapeLength),
                        .lastSegment = CodewordAt(text, text.size() - kEscapeLength) == kLastSegmentMark};
  }
  return std::nullopt;
}

// A file is whole once its last segment and every segment before it have been read, in whatever order they came.
bool FileComplete(const SymbolGroup& group) {
  if (!group.macroLastSegment) return false;
  const int count = *group.macroLastSegment + 1;
  if (group.records.Count() != count) return false;
  std::array<bool, kMaxGroupRecords> held{};
  for (const SdResult& record : group.records) {
    if (record.sequence < 0 || record.sequence >= count || held[static_cast<size_t>(record.sequence)]) return false;
    held[static_cast<size_t>(record.sequence)] = true;
  }
  return true;
}

RuleOutcome MacroRule(const Arrival& arrival) {
  SdResult& symbol = arrival.symbol;
  const auto block = FindControlBlock(symbol.Text());
  if (!block) return arrival.Alone();
  if (arrival.properties.macroPdf417Collect == 0) {
    if (arrival.properties.macroEscapeRemoval == kRemoveControlBlock) symbol.data.Resize(block->start);
    return arrival.Alone();
  }
  // Which part of its file a segment is must be known, or it could only go out as if it were the whole file.
  if (!block->segment) return RuleOutcome::Duplicate;
  // A segment of another file: the user has gone on to the next document.
  const bool otherFile = arrival.Collects(GroupKind::MacroPdf417) && arrival.group.macroFileId != block->fileId;
  if (arrival.CollectsOtherThan(GroupKind::MacroPdf417) || otherFile) return RuleOutcome::Restart;
  if (std::ranges::count(arrival.earlier, *block->segment, &SdResult::sequence) != 0) return RuleOutcome::Duplicate;

  // A segment that lies past the file's last one, or a last one before a segment already read, is misread.
  std::optional<int>& last = arrival.group.macroLastSegment;
  if (last && *block->segment > *last) return RuleOutcome::Duplicate;
  if (block->lastSegment &&
      std::ranges::any_of(arrival.earlier, [&](const SdResult& record) { return record.sequence > *block->segment; })) {
    return RuleOutcome::Duplicate;
  }

  arrival.group.macroFileId = block->fileId;
  if (block->lastSegment) last = *block->segment;
  symbol.data.Resize(block->start);
  symbol.JoinGroup(GroupKind::MacroPdf417, *block->segment, 1);
  if (!FileComplete(arrival.group)) return arrival.Hold(GroupKind::MacroPdf417);
  for (SdResult& record : arrival.group.records) record.groupSize = *last + 1;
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
