/*
 * Finishes a message that was put together from several symbols or rows. CvxCheckJoinedMessage
 * picks the test by the result's letter, and symbologies without one pass. CvxWrapTlc39 rewrites
 * the joined text in place and relabels the result. Both work directly on the result's message, so
 * a failure can leave it changed.
 */
#include "decoders/corvexa/core/joined_message.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

bool HasParity(ByteView data, uint8_t parity) {
  return std::accumulate(data.begin(), data.end(), 0, std::bit_xor()) == parity;
}

// The two check values end the message: as four digits when the last row ends in code set C, else as two characters.
bool TakeCodablockChecks(TextWriter& message) {
  const ByteView text = message.Written();
  // The last character alone tells the two forms apart.
  const size_t width = !text.empty() && IsDigit(text.back()) ? 2 : 1;
  if (text.size() < 2 * width) return false;
  const auto valueAt = [&](size_t at) {
    if (width == 2) return (text[at] - '0') * 10 + text[at + 1] - '0';
    const int value = text[at] % 96;
    // Digits are left out of the numbering, as a final digit means code set C: '/' (47) stays 47
    // and ':' (58) becomes 48.
    return value > 47 ? value - 10 : value;
  };

  const size_t length = text.size() - 2 * width;
  const bool valid = code128::CodablockCheckValues(text.first(length)) ==
                     code128::CodablockChecks{valueAt(length), valueAt(length + width)};
  // The text is a view of this message, so the cut waits until the checks are computed.
  message.Truncate(length);
  return valid;
}

}  // namespace

bool CvxCheckJoinedMessage(CorvexaContext& ctx, std::string_view setIdentifier) {
  MxResult& result = ctx.result;
  switch (result.letter) {
    case CvxLetter::QrCode:
      // The set identifier's first character is the XOR of all data bytes: "AB" needs 0x03. An
      // empty identifier fails.
      return !setIdentifier.empty() && HasParity(result.message.Written(), setIdentifier.front());
    case CvxLetter::DataBar:
      return ctx.menu.Allows(result.Length(), MenuTag::CompositeMin, MenuTag::CompositeMax);
    case CvxLetter::CodablockF:
      // The checks must go first, so that the length limits apply to the data alone.
      return TakeCodablockChecks(result.message) &&
             ctx.menu.Allows(result.Length(), MenuTag::CodablockMin, MenuTag::CodablockMax);
    default:
      return true;
  }
}

bool CvxWrapTlc39(MxResult& result) {
  constexpr size_t kPartNumberLength = 6;  // the Code 39 part
  constexpr std::string_view kStandIns = "*;<>@[\\]_`~";
  constexpr std::string_view kMeanings =
      "\035"
      "0123456789";
  TextWriter& message = result.message;
  if (message.Size() <= kPartNumberLength) return false;
  for (uint8_t& byte : message.Written().subspan(kPartNumberLength)) {
    // The two strings run in parallel: '*' becomes a group separator, ';' becomes '0' and '~'
    // becomes '9'.
    if (const size_t at = kStandIns.find(static_cast<char>(byte)); at != std::string_view::npos) byte = kMeanings[at];
  }

  // A serial number that begins with a letter takes data identifiers (format 06), any other GS1 ones (format 05).
  const bool dataIdentifiers = IsUpper(message.Written()[kPartNumberLength]);
  // Goes in before the header, which would shift the position where the serial number starts.
  message.Insert(kPartNumberLength, dataIdentifiers ? "\035S"
                                                    : "\035"
                                                      "8004");
  message.Insert(0, dataIdentifiers ? "[)>\036"
                                      "06\035"
                                      "6P"
                                    : "[)>\036"
                                      "05\035"
                                      "906P");
  message.Put(ascii::kRs);
  message.Put(ascii::kEot);
  result.letter = CvxLetter::Tlc39;
  result.aim = {'L', '2'};
  // One test at the end covers both inserts and the two closing bytes.
  return !message.Overflowed();
}

}  // namespace kestro
