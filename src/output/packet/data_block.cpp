/*
 * Filters a result's data and add-on into the block that is sent, in one pass that replaces,
 * converts and then keeps or drops each byte. Positions refer to the unfiltered input, so a
 * dropped byte does not shift the window. Insertions are a separate step, because FinishMessage
 * makes them only after the check bytes are computed.
 */
#include "output/packet/data_block.h"

#include <map>

#include "output/text_edits.h"
#include "settings/fields/output_format.h"

namespace kestro::output {
namespace {

// The second rule sees what the first produced: with A to B and B to C, an A ends as C. A NUL is
// never replaced, so a rule whose source is 0 is off.
uint8_t Substitute(const SettingsProfile& profile, uint8_t byte) {
  if (byte != 0 && byte == profile[kReplaceFrom1]) byte = profile[kReplaceTo1];
  if (byte != 0 && byte == profile[kReplaceFrom2]) byte = profile[kReplaceTo2];
  return byte;
}

// A host with Caps Lock on inverts what is typed, so the letters are inverted here to come out right.
uint8_t ConvertCase(const PacketContext& context, uint8_t byte) {
  const SettingsProfile& profile = context.profile;
  if (profile[kInvertCase]) return InvertCase(byte);
  const bool hasWrongCase = profile[kLowerCase] ? IsUpper(byte) : profile[kUpperCase] && IsLower(byte);
  // Two inversions cancel out: under kUpperCase with Caps Lock on, an 'a' is sent unchanged and
  // the host turns it into 'A'.
  return hasWrongCase != context.hostCapsLock ? InvertCase(byte) : byte;
}

// The positions [first, end) that the rules about places let through.
struct Window {
  size_t first;
  size_t end;

  bool Contains(size_t at) const { return at >= first && at < end; }
};

bool CutsInterleaved25(const SettingsProfile& profile, const EditedResult& result) {
  return result.Is(SymbologyCode::Interleaved25) && profile[kInterleaved25KeepCount] > 1;
}

// The limits do not add up; the tightest on each side wins. For 10 bytes with 2 leading and 3
// trailing removed and a window from position 4, first is max(2, 3) = 3 and end is 7. The clamp to
// 0 keeps a short result from turning into a huge size_t.
Window KeptPositions(const SettingsProfile& profile, const EditedResult& result) {
  const int first = std::max(profile[kRemoveLeadingCount], profile[kOutputWindowStart] - 1);
  int end = std::max(static_cast<int>(result.TotalLength()) - profile[kRemoveTrailingCount], 0);
  if (profile[kOutputWindowEnd] != 0) end = std::min(end, profile[kOutputWindowEnd]);
  if (CutsInterleaved25(profile, result)) end = std::min(end, profile[kInterleaved25KeepCount] - 1);
  return {static_cast<size_t>(first), static_cast<size_t>(end)};
}

bool IsRemovedCharacter(const SettingsProfile& profile, uint8_t byte, bool isLeadingZero) {
  return (profile[kRemoveCharacter1Enabled] && byte == profile[kRemoveCharacter1]) ||
         (profile[kRemoveCharacter2Enabled] && byte == profile[kRemoveCharacter2]) ||
         (profile[kRemoveLeadingZeros] && isLeadingZero);
}

// By position, counted from 1. The two bytes of a position are digits to the base 64, written from the space up.
std::map<int, uint8_t> InsertionRules(const SettingsProfile& profile) {
  std::map<int, uint8_t> insertions;
  for (int at = 0; at < kInsertionRules.count; at += 3) {
    const int high = profile[kInsertionRules[at]];
    const int low = profile[kInsertionRules[at + 1]];
    // The bytes '!' and '%' mean 1 * 64 + 5 = position 69. A zero in either switches the rule off,
    // and of two rules for one position the later wins.
    if (high != 0 && low != 0) insertions[(high - ' ') * 64 + low - ' '] = profile[kInsertionRules[at + 2]];
  }
  return insertions;
}

}  // namespace

Bytes BuildDataBlock(const PacketContext& context, const EditedResult& result) {
  const SettingsProfile& profile = context.profile;
  const Bytes input = Join({result.Text(), AsText(result.partData)});
  const Window window = KeptPositions(profile, result);
  const bool removesCharacters = !CutsInterleaved25(profile, result);
  const bool halvesBackslashes =
      profile[kPdf417SingleBackslashes] && (result.Is(SymbologyCode::Pdf417) || result.Is(SymbologyCode::MicroPdf417));

  Bytes block;
  bool allZeros = true;
  bool afterKeptBackslash = false;
  for (size_t at = 0; at < input.size(); ++at) {
    const uint8_t byte = ConvertCase(context, Substitute(profile, input[at]));
    const bool spaceFollows = at + 1 < input.size() && input[at + 1] == ' ';
    // Updated for every byte, also those outside the window: if the window cuts the 1 off "1007",
    // the zeros behind it are no longer leading ones and stay.
    allZeros = allZeros && byte == '0';
    const bool dropped = !window.Contains(at) || (removesCharacters && IsRemovedCharacter(profile, byte, allZeros)) ||
                         (profile[kCollapseSpaces] && byte == ' ' && spaceFollows) ||
                         (halvesBackslashes && byte == '\\' && afterKeptBackslash);
    // Cleared once a backslash is dropped, so that pairs are halved and not whole runs: four in a
    // row leave two.
    afterKeptBackslash = byte == '\\' && !dropped;
    if (!dropped) block.push_back(byte);
  }
  return block;
}

void InsertCharacters(const SettingsProfile& profile, Bytes& block) {
  // A position must lie within the given length, so nothing is added behind the last byte or to an
  // empty block. The rules are all measured against the length before the first insertion.
  const auto insertWithin = [&block](int length, int position, uint8_t character) {
    if (position >= 1 && position <= length) block.insert(block.begin() + position - 1, character);
  };
  // In ascending order, each character lands on its position in the finished block.
  const int length = std::ssize(block);
  for (const auto& [position, character] : InsertionRules(profile)) insertWithin(length, position, character);

  // This one counts positions in the block as the rules left it. Its position has 16 bits: high 1
  // and low 4 give 260.
  if (profile[kInsertCharacter] != 0) {
    const int position = profile[kInsertPositionHigh] << 8 | profile[kInsertPositionLow];
    insertWithin(std::ssize(block), position, profile[kInsertCharacter]);
  }
}

}  // namespace kestro::output
