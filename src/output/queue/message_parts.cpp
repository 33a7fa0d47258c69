/*
 * Finds out which part of a split message a decoded symbol holds. AppendHeaderOf takes this from
 * the header inside Aztec data or from the structured append fields of the result, while
 * MacroControlBlockOf reads the Macro PDF417 control block from codewords escaped in the text.
 * Numbers out of range yield nullopt.
 */
#include "output/queue/message_parts.h"

#include <charconv>

#include "frontend/aztec_header.h"
#include "output/queue/message_queue.h"
#include "output/text_edits.h"

namespace kestro::output {
namespace {

std::optional<AppendHeader> AztecPartHeader(std::string_view data) {
  constexpr size_t kMaxIdLength = 31;
  const auto header = ReadAztecHeader(data);
  // A header with no data behind it does not count as a part. Negative numbers are refused before
  // the casts below, which would turn them into huge sizes.
  if (!header || header->length == data.size() || header->position < 0 || header->count < 0) return std::nullopt;
  return AppendHeader{.messageId = std::string(header->messageId.substr(0, kMaxIdLength)),
                      .position = static_cast<size_t>(header->position + 1),
                      .total = static_cast<size_t>(header->count),
                      .length = header->length};
}

std::optional<AppendHeader> QrHeader(const std::optional<StructuredAppend>& append) {
  if (!append) return std::nullopt;
  return AppendHeader{
      .messageId = std::to_string(append->parity), .position = append->position, .total = append->total};
}

constexpr size_t kCodeWordLength = 4;

int CodeWordAt(std::string_view block, size_t index) {
  // Skips the backslash, so index 1 covers offsets 5 to 7. Where there are no digits, from_chars
  // leaves value at 0.
  const std::string_view digits = Slice(block, index * kCodeWordLength + 1, (index + 1) * kCodeWordLength);
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::optional<AppendHeader> AppendHeaderOf(const DecodeResult& result) {
  constexpr size_t kShortestPart = 3;
  if (result.data.size() < kShortestPart) return std::nullopt;
  auto header =
      result.Is(SymbologyCode::Aztec) ? AztecPartHeader(AsText(result.data)) : QrHeader(result.structuredAppend);
  if (!header || header->position < 1 || header->position > header->total || header->total > kMaxBatchSize) {
    return std::nullopt;
  }
  return header;
}

std::optional<MacroControlBlock> MacroControlBlockOf(const DecodeResult& result) {
  constexpr int kBase = 900;
  constexpr int kSegmentBias = 100000;  // numeric compaction puts a 1 before the five digits
  const std::string_view data = AsText(result.data);
  const size_t offset = data.find("\\928");
  if (offset == data.npos) return std::nullopt;

  const std::string_view block = data.substr(offset);
  // "\928\111\102" is 111 * 900 + 102 = 100002, which is segment 2. If neither word can be read,
  // the result is negative and is refused below.
  const int segment = CodeWordAt(block, 1) * kBase + CodeWordAt(block, 2) - kSegmentBias;
  if (segment < 0 || segment >= static_cast<int>(kMaxBatchSize)) return std::nullopt;
  // Starts behind the backslash of the fourth codeword and runs to the end of the data, so the
  // search for "\922" below covers all that follows.
  const std::string_view fileId = Slice(block, 3 * kCodeWordLength + 1);
  return MacroControlBlock{.fileId = std::string(fileId),
                           .segment = static_cast<size_t>(segment),
                           .isLast = fileId.find("\\922") != fileId.npos,
                           .offset = offset};
}

}  // namespace kestro::output
