/*
 * Rewrites a result by the first profile entry that fits its identifier, length and text.
 * ReadEntry unpacks an entry from the profile, Selects tests it, and RunActions assembles the new
 * data from literals and slices of the old.
 */
#include "output/packet/format_table.h"

#include "output/text_edits.h"
#include "settings/fields/output_format.h"

namespace kestro::output {
namespace {

constexpr int kEntries = kFormatMatchPositions.count;
// Sizes follow from the profile fields, so each field must divide evenly among the entries.
constexpr int kEntrySize = kFormatTable.count / kEntries;
constexpr int kMatchTextSize = kFormatMatchTexts.count / kEntries;

// Filter and action bytes alike are a flag and a number of seven bits.
constexpr uint8_t kFlag = 0x80;
constexpr uint8_t NumberIn(uint8_t byte) { return byte & ~kFlag; }

struct FormatEntry {
  uint8_t idChar;  // 0 for any
  bool keepsAffixes;
  size_t length;
  bool lengthMustDiffer;
  Bytes matchText;
  size_t matchPosition;
  int actionCount;
  Bytes actions;

  bool Selects(const EditedResult& result) const {
    // One comparison serves both senses of the length: with 8 and no flag only 8 bytes fit, with
    // the flag anything but 8. Length 0 with the flag thus takes any data that is not empty. An
    // add-on in partData does not count.
    return (idChar == 0 || idChar == result.idChar) && (result.data.size() != length) == lengthMustDiffer &&
           Slice(result.Text(), matchPosition).starts_with(AsText(matchText));
  }
};

FormatEntry ReadEntry(const SettingsProfile& profile, int index) {
  enum Offset { kIdentifier, kLength, kActionCount, kActions };
  const Bytes entry = profile.CopyOut({kFormatTable.first + index * kEntrySize, kEntrySize});
  return {
      .idChar = NumberIn(entry[kIdentifier]),
      .keepsAffixes = (entry[kIdentifier] & kFlag) != 0,
      .length = NumberIn(entry[kLength]),
      .lengthMustDiffer = (entry[kLength] & kFlag) != 0,
      .matchText = ProfileText(profile, {kFormatMatchTexts.first + index * kMatchTextSize, kMatchTextSize}),
      .matchPosition = static_cast<size_t>(profile[kFormatMatchPositions[index]]),
      .actionCount = entry[kActionCount],
      .actions = Bytes(entry.begin() + kActions, entry.end()),
  };
}

// A byte without the flag is a literal. With it, it is the first of two positions, counted from 1, or else a NUL.
Bytes RunActions(const FormatEntry& entry, std::string_view data) {
  Bytes output;
  ByteView actions = entry.actions;
  for (int count = entry.actionCount; count > 0 && !actions.empty();) {
    const uint8_t action = actions.front();
    actions = actions.subspan(1);
    // The count is in bytes, not actions, which is why a slice uses up two. The pair 0x82, 0x84
    // calls Slice(data, 1, 4).
    count -= action & kFlag ? 2 : 1;
    if (action <= kFlag) {
      output.push_back(NumberIn(action));
    } else if (!actions.empty()) {
      Append(output, Slice(data, NumberIn(action) - 1, NumberIn(actions.front())));
      actions = actions.subspan(1);
    }
  }
  return output;
}

}  // namespace

// If no entry fits, output stays untouched. An entry without actions still decides about the
// affixes but leaves the data as it is.
void ApplyFormatTable(const SettingsProfile& profile, const EditedResult& input, EditedResult& output) {
  for (int index = 0; index < kEntries; ++index) {
    const FormatEntry entry = ReadEntry(profile, index);
    if (!entry.Selects(input)) continue;
    output.suppressAffixes = !entry.keepsAffixes;
    if (entry.actionCount > 0) output.data = RunActions(entry, input.Text());
    return;
  }
}

}  // namespace kestro::output
