/*
 * Turns a fuzzer's input into command texts, spoiled profiles and decode results. The functions
 * draw from one Choices in turn, so a draw added or moved changes what the later ones get from the
 * same input. Commands and settings both start from entries of the command table, while results
 * are put together from forged data and corners. Once the input is used up, the first option is
 * taken: empty data, the plain corners and an empty command.
 */
#include "fuzz/app/forgeries.h"

#include "config/commands/table.h"

namespace kestro {
namespace {

const ConfigCommand& AnyCommand(Choices& choices) {
  // Built once and kept as pointers, so the table's entries must stay in place for the life of the
  // process.
  static const std::vector<const ConfigCommand*> kCommands = [] {
    std::vector<const ConfigCommand*> commands;
    for (const ConfigCommand& command : CommandTable()) commands.push_back(&command);
    return commands;
  }();
  return *choices.Among(kCommands);
}

}  // namespace

Bytes ForgeData(Choices& choices, size_t room) {
  const ByteView piece = choices.Take(choices.Below(128));
  Bytes data(piece.begin(), piece.end());
  // An empty piece has nothing to repeat and would make the remainder below divide by zero. The
  // length falls between 1 and the room, which must itself be at least 1; "abc" drawn out to 7
  // gives "abcabca".
  if (!piece.empty() && choices.OneIn(16)) {
    const size_t length = room - choices.Below(static_cast<int>(room));
    while (data.size() < length) data.push_back(piece[data.size() % piece.size()]);
  }
  data.resize(std::min(data.size(), room));
  return data;
}

Quad ForgeCorners(Choices& choices) {
  constexpr int kReach = 2000;  // pixels: a corner that was worked out may lie far outside the frame
  Quad corners{{{280, 220}, {360, 220}, {360, 260}, {280, 260}}};
  if (!choices.OneIn(4)) return corners;
  for (Point& corner : corners) corner = {choices.Between(-kReach, kReach), choices.Between(-kReach, kReach)};
  return corners;
}

std::string ForgeCommand(Choices& choices) {
  const auto menuCode = [&] { return std::to_string(choices.Between(998000, 999999)); };
  const auto anyText = [&] { return std::string(AsText(choices.Take(choices.Below(64)))); };
  const auto tag = [&] { return std::string(AnyCommand(choices).tag); };
  std::string text;
  switch (choices.Below(7)) {
    case 0:
      return anyText();
    case 1:
      return tag();
    case 2:
      // The tag is drawn in a statement of its own, because the operands of + may be evaluated in
      // either order and the same input must give the same command everywhere.
      text = tag();
      return text + " " + anyText();
    case 3:
      text = tag();
      return text + " " + std::to_string(choices.Below(choices.OneIn(4) ? 0x10000 : 0x100));
    case 4:
      return tag() + " ?";
    case 5:
      return "RAWCMD " + menuCode();
    default:
      return menuCode();
  }
}

void SpoilSettings(Choices& choices, SettingsProfile& profile) {
  for (int count = choices.Below(32); count > 0; --count) {
    if (choices.OneIn(2)) {
      const Field field = AnyCommand(choices).field;
      profile.Set(field, choices.Below(256));
    } else {
      const size_t first = choices.Below(kProfileSize);
      // The run is cut at the end of the profile; as the start lies inside it, at least one byte
      // has room.
      profile.CopyIn(first, choices.Take(std::min<size_t>(choices.Between(1, 16), kProfileSize - first)));
    }
  }
}

DecodeResult ForgeResult(Choices& choices) {
  DecodeResult result{.symbologyCode = SymbologyCode{1U << choices.Below(32)}};
  result.data.Assign(ForgeData(choices, kMaxResultData));
  result.modifiers = choices.Below(0x10000);
  result.isSettingCode = choices.OneIn(2);
  result.variant = choices.Below(256);
  result.symbologyLetter = choices.Below(256);
  result.symbologyClass = choices.OneIn(2) ? SymbologyClass::Area : SymbologyClass::Linear;
  result.corners = ForgeCorners(choices);
  if (choices.OneIn(4)) result.partData.Assign(ForgeData(choices, kMaxPartData));
  if (choices.OneIn(8)) result.extraData.Assign(ForgeData(choices, kMaxResultData));
  if (choices.OneIn(4)) {
    // Both ends are included and the three values are drawn apart, so a position may lie beyond
    // its total and a total may be 0.
    const auto upTo = [&](int most) { return static_cast<uint8_t>(choices.Between(0, most)); };
    result.structuredAppend = {.total = upTo(32), .parity = upTo(255), .position = upTo(32)};
  }
  return result;
}

}  // namespace kestro
