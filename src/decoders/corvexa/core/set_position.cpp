/*
 * Cuts the set header or trailer out of the message in the result and turns it into zero-based
 * numbers, an identifier and the state that goes with the part. CvxTakeSetPosition chooses the
 * function by the symbol's letter, and each edits the message in place, so that data alone remains
 * unless the menu keeps a control block. A header that has been taken is gone, and a second call
 * would take data for one. Codablock F also needs the code values of the same row, and Aztec
 * corrects the AIM modifier too.
 */
#include "decoders/corvexa/core/set_position.h"

#include <algorithm>
#include <charconv>

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro {
namespace {

using Position = std::optional<CvxSetPosition>;

// Copies the characters before it erases them, because Text() is a view of the buffer that Erase
// changes. A message that is too short is left as it was.
std::optional<std::string> TakeFront(TextWriter& message, size_t count) {
  if (message.Size() < count) return std::nullopt;
  std::string front(message.Text().substr(0, count));
  message.Erase(0, count);
  return front;
}

// The cast matters where char is signed: 0x9A would otherwise shift as a negative number and give
// -7 instead of 9.
int HighNibble(char byte) { return static_cast<uint8_t>(byte) >> 4; }
int LowNibble(char byte) { return byte & 0x0F; }
int Ordinal(char letter) { return static_cast<uint8_t>(letter) - 'A'; }

// Moves the text on only when all the digits are there, so a caller can stop at a failure and
// still hold the unread rest.
std::optional<int> TakeNumber(std::string_view& text, size_t digits) {
  const std::string_view number = text.substr(0, digits);
  if (number.size() < digits || !std::ranges::all_of(number, IsDigit)) return std::nullopt;
  int value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  text.remove_prefix(digits);
  return value;
}

// The reader writes a codeword of the control block as \CnnnC.
std::optional<int> TakeControlCodeword(std::string_view& text) {
  if (!text.starts_with("\\C")) return std::nullopt;
  // Works on a copy, so that a codeword that is cut short does not use up half of its text.
  std::string_view rest = text.substr(2);
  const auto value = TakeNumber(rest, 3);
  if (!value || !rest.starts_with('C')) return std::nullopt;
  text = rest.substr(1);
  return value;
}

Position FromMacroPdf417(TextWriter& message, const CvxMenu& menu) {
  // Codewords of the macro control block, as the reader writes them.
  constexpr std::string_view kBlockStart = "\\C928C";
  constexpr std::string_view kTerminator = "\\C922C";  // in the last symbol of the set
  constexpr size_t kLongestIdentifier = 14;
  // The last block start counts, since the control block ends the message.
  const size_t start = message.Text().rfind(kBlockStart);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view block = message.Text().substr(start + kBlockStart.size());
  const auto index = TakeNumber(block, 5);
  if (!index) return std::nullopt;

  CvxSetPosition position{.index = *index};
  // Must come before the loop, which eats the block from the front and also swallows the codeword
  // that stops it.
  if (block.find(kTerminator) != std::string_view::npos) position.lastIndex = index;
  while (position.identifier.size() < kLongestIdentifier) {
    const auto codeword = TakeControlCodeword(block);
    if (!codeword || *codeword >= pdf417::kDataValues) break;
    // Each codeword gives two characters, its quotient and remainder by 30 counted from the blank:
    // 45 gives 1 and 15, which is "!/". Seven codewords fill the 14 characters, and any further
    // ones are ignored.
    position.identifier += {static_cast<char>(' ' + *codeword / 30), static_cast<char>(' ' + *codeword % 30)};
  }
  // Only now, because block is a view into the part that is cut off here.
  if (!menu.On(MenuTag::MacroPdfKeepControlBlock)) message.Truncate(start);
  if (!menu.On(MenuTag::MacroPdfCollect)) position.meanwhile = CvxState::Read;
  return position;
}

Position FromGridMatrix(TextWriter& message) {
  const auto header = TakeFront(message, 3);
  if (!header) return std::nullopt;
  // The identifier comes first, then the last index and then the own index, both as letters: "7CB"
  // is index 1 of a set that ends at 2, with the identifier "7".
  return CvxSetPosition{Ordinal((*header)[2]), Ordinal((*header)[1]), header->substr(0, 1)};
}

// The top row gives the number of rows, and every other its own number.
Position FromCodablockRow(TextWriter& message, std::span<const int> characters) {
  constexpr int kCodeC = 99;
  constexpr int kFirstTopRowValue = 44;
  if (characters.size() < 3) return std::nullopt;
  const bool digits = characters[1] == kCodeC;
  // In code C the row indicator was written to the message as two digits, otherwise as one
  // character. The test for an empty rest protects the back() below.
  if (!TakeFront(message, digits ? 2 : 1) || message.Empty()) return std::nullopt;
  // Brings both code sets to one scale, where a row's own number lies below 44. In code C, 43
  // gives 87 % 86 = 1, the second row, and 0 gives 44, a top row with a last index of 1. In the
  // other sets 11 gives 1 as well, and 26 gives 16, which the next line lowers to 6, closing the
  // gap in the numbering there.
  int value = digits ? (characters[2] + 44) % 86 : (characters[2] + 86) % 96;
  if (!digits && value > 6) value -= 10;

  CvxSetPosition position{.identifier = {message.Text().back()}, .meanwhile = CvxState::CodablockRowStored};
  message.Truncate(message.Size() - 1);
  if (value >= kFirstTopRowValue) {
    // The index stays 0, for this is the top row.
    position.lastIndex = value - kFirstTopRowValue + 1;
  } else {
    position.index = value;
  }
  return position;
}

Position FromDataMatrix(TextWriter& message) {
  const auto header = TakeFront(message, 3);
  if (!header) return std::nullopt;
  // The low nibble counts down from the longest set of 16: 0x2A is index 2 with the last index 16
  // - 10 = 6, the third of seven symbols. The other two bytes identify the set.
  return CvxSetPosition{HighNibble(header->front()), 16 - LowNibble(header->front()), header->substr(1)};
}

// ISO/IEC 24778: an optional identifier between blanks, then the position and the count as letters.
Position FromAztec(MxResult& result) {
  constexpr size_t kLongestIdentifier = 26;
  constexpr int kAppendModifierOffset = 6;
  CvxSetPosition position{.meanwhile = CvxState::PartStored};
  if (const std::string_view text = result.message.Text(); text.starts_with(' ')) {
    // The search ends at 28 characters, which leaves room for 26 between the two blanks. Without a
    // closing blank the header is malformed.
    const size_t end = text.substr(0, kLongestIdentifier + 2).find(' ', 1);
    if (end == std::string_view::npos) return std::nullopt;
    position.identifier = text.substr(1, end - 1);
    result.message.Erase(0, end + 1);
  }
  const auto header = TakeFront(result.message, 2);
  if (!header) return std::nullopt;
  position.index = Ordinal((*header)[0]);
  position.lastIndex = Ordinal((*header)[1]);
  // Returns the modifier to that of a symbol outside a set: '9' becomes '3', and 'C' steps over
  // the seven characters between '9' and 'A' to become '6'.
  result.aim.modifier -= kAppendModifierOffset + (result.aim.modifier >= 'A' ? 'A' - '9' - 1 : 0);  // it is hexadecimal
  return position;
}

// The identifier is the parity of the whole message.
Position FromQrCode(TextWriter& message, const CvxMenu& menu) {
  constexpr int kAnnounceEachPart = 2;
  const auto header = TakeFront(message, 2);
  if (!header) return std::nullopt;
  // The first byte 0x12 is index 1 with the last index 2, the second of three symbols.
  return CvxSetPosition{HighNibble(header->front()), LowNibble(header->front()), header->substr(1),
                        menu[MenuTag::QrAppend] == kAnnounceEachPart ? CvxState::Progress : CvxState::SegmentStored};
}

}  // namespace

std::optional<CvxSetPosition> CvxTakeSetPosition(CorvexaContext& ctx) {
  TextWriter& message = ctx.result.message;
  switch (ctx.result.letter) {
    case CvxLetter::Pdf417:
    case CvxLetter::MicroPdf417:
      return FromMacroPdf417(message, ctx.menu);
    case CvxLetter::GridMatrix:
      return FromGridMatrix(message);
    case CvxLetter::CodablockF:
      // These values must still be those of the row in the message, so nothing may be decoded in
      // between.
      return FromCodablockRow(message, ctx.codewords.values);
    case CvxLetter::DataMatrix:
      return FromDataMatrix(message);
    case CvxLetter::Aztec:
      return FromAztec(ctx.result);
    case CvxLetter::QrCode:
      return FromQrCode(message, ctx.menu);
    default:
      return CvxSetPosition{.lastIndex = 0};  // a set of one
  }
}

}  // namespace kestro
