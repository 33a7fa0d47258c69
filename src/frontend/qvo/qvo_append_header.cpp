#include "frontend/qvo/qvo_append_header.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {
namespace {

// The header's fields, each a backslash, 'M', a letter and the field's characters up to the next backslash.
struct AppendHeader {
  size_t length = 0;           // up to and with the closing "\MY"
  std::string_view index;      // I: the part's position, counted from 0
  std::string_view count;      // O1: how many parts the message has, when the symbol says
  std::string_view messageId;  // F: a file id of codeword digits, or a QR Code parity in two hexadecimal digits
  bool last = false;           // Z: the last part
};

constexpr char kCountField = '1';

std::optional<AppendHeader> ReadHeader(std::string_view text) {
  AppendHeader header;
  size_t at = 0;
  bool indexed = false, identified = false;
  while (text.substr(at, 2) == "\\M" && at + 2 < text.size()) {
    const char field = text[at + 2];
    const size_t valueAt = at + 3;
    if (field == 'Y') {  // the data follow
      if (!indexed || !identified) return std::nullopt;
      header.length = valueAt;
      return header;
    }
    const size_t end = std::min(text.find('\\', valueAt), text.size());
    const std::string_view value = text.substr(valueAt, end - valueAt);
    at = end;
    switch (field) {
      case 'I':
        header.index = value;
        indexed = true;
        break;
      case 'O':
        if (!value.empty() && value.front() == kCountField) header.count = value.substr(1);
        break;
      case 'F':
        header.messageId = value;
        identified = true;
        break;
      case 'Z':
        header.last = true;
        break;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<int> Number(std::string_view digits, int base = 10) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  if (digits.empty() || std::from_chars(digits.data(), end, value, base).ptr != end || value < 0) return std::nullopt;
  return value;
}

bool AllDigits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A codeword, 0 to 928, as a backslash and three digits.
void PutCodeword(std::string& text, int codeword) {
  text += '\\';
  for (const int unit : {100, 10, 1}) text += static_cast<char>('0' + codeword / unit % 10);
}

// Engine M escapes every backslash of a part without ECI; with ECI it escapes none, and the ECIs themselves are
// single backslashes. A part whose backslashes all stand in pairs is therefore one of the first kind.
void UndoDoubledBackslashes(std::string& text) {
  size_t run = 0;
  for (const char c : text + '\0') {
    if (c == '\\') {
      ++run;
      continue;
    }
    if (run % 2 != 0) return;
    run = 0;
  }
  std::string single;
  for (size_t at = 0; at < text.size(); ++at) {
    single += text[at];
    if (text[at] == '\\') ++at;
  }
  text = std::move(single);
}

bool Replace(SdResult& symbol, std::string_view text) {
  if (text.size() > kMaxSdData) return false;
  symbol.data.Assign(AsBytes(text));
  return true;
}

constexpr int kBeginControlBlock = 928, kLastSegmentMark = 922, kOptionalFieldMark = 923;
constexpr int kNumericBase = 900, kLeadingOne = 100000;
constexpr size_t kCodewordDigits = 3, kSegmentIndexDigits = 5;
constexpr uint8_t kEscapedAim = '1';  // the AIM modifier of a PDF417 symbol with escapes

// What the grouping needs of a segment's control block.
struct MacroSegment {
  std::string_view data;
  std::optional<int> index;
  std::string fileId;  // its codewords' digits, without backslashes
  bool last = false;
};

// A backslash that the engine wrote, not the second of a data backslash that it doubled.
bool StartsEscape(std::string_view text, size_t at) {
  size_t before = 0;
  while (before < at && text[at - before - 1] == '\\') ++before;
  return before % 2 == 0;
}

// Where the engine leaves a control block as it interprets it (MicroPDF417 gets no header): "\928", the five digits
// of the segment index, the file id's codewords each as a backslash and three digits, then the optional fields and
// the last-segment mark "\922".
std::optional<MacroSegment> ReadInterpretedBlock(std::string_view text) {
  constexpr std::string_view kBlockStart = "\\928";
  for (size_t at = text.rfind(kBlockStart); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : text.rfind(kBlockStart, at - 1)) {
    const size_t indexAt = at + kBlockStart.size();
    const std::string_view index = text.substr(indexAt, kSegmentIndexDigits);
    if (!StartsEscape(text, at) || index.size() != kSegmentIndexDigits || !AllDigits(index)) continue;
    size_t end = indexAt + kSegmentIndexDigits;
    while (end + 1 + kCodewordDigits <= text.size() && text[end] == '\\' &&
           AllDigits(text.substr(end + 1, kCodewordDigits))) {
      const auto codeword = Number(text.substr(end + 1, kCodewordDigits));
      if (codeword == kOptionalFieldMark || codeword == kLastSegmentMark) break;
      end += 1 + kCodewordDigits;
    }
    std::string fileId(text.substr(indexAt + kSegmentIndexDigits, end - indexAt - kSegmentIndexDigits));
    std::erase(fileId, '\\');
    return MacroSegment{text.substr(0, at), Number(index), std::move(fileId), text.ends_with("\\922")};
  }
  return std::nullopt;
}

}  // namespace

bool WriteQvoControlBlockAsCodewords(SdResult& segment) {
  const std::string_view text = segment.Text();
  std::optional<MacroSegment> macro;
  if (const auto header = ReadHeader(text)) {
    macro =
        MacroSegment{text.substr(header->length), Number(header->index), std::string(header->messageId), header->last};
  } else if (segment.aimModifier == kEscapedAim) {  // else a backslash is data, and not doubled
    macro = ReadInterpretedBlock(text);
  }
  if (!macro || !macro->index || !AllDigits(macro->fileId) || macro->fileId.size() % kCodewordDigits != 0) {
    return false;
  }

  std::string moved(macro->data);
  PutCodeword(moved, kBeginControlBlock);
  PutCodeword(moved, (kLeadingOne + *macro->index) / kNumericBase);
  PutCodeword(moved, (kLeadingOne + *macro->index) % kNumericBase);
  for (size_t at = 0; at < macro->fileId.size(); at += kCodewordDigits) {
    moved += '\\';
    moved += macro->fileId.substr(at, kCodewordDigits);
  }
  if (macro->last) PutCodeword(moved, kLastSegmentMark);
  return Replace(segment, moved);
}

bool TakeQvoQrAppendHeader(SdResult& part) {
  constexpr int kHexadecimal = 16;
  const std::string_view text = part.Text();
  const auto header = ReadHeader(text);
  if (!header) return false;
  const auto index = Number(header->index);
  const auto count = Number(header->count);
  const auto parity = header->messageId.size() == 2 ? Number(header->messageId, kHexadecimal) : std::nullopt;
  if (!index || !count || !parity || *index >= *count) return false;

  std::string data(text.substr(header->length));
  UndoDoubledBackslashes(data);
  if (!Replace(part, data)) return false;
  part.sequence = *index + 1;
  part.groupSize = *count;
  part.appendInfo = kAppendInfoMark + *parity;
  return true;
}

}  // namespace kestro
