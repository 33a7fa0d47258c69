#include "output/text_edits.h"

#include <array>
#include <string>

namespace kestro::output {

Bytes Join(std::initializer_list<std::string_view> pieces) {
  Bytes joined;
  for (const std::string_view piece : pieces) Append(joined, piece);
  return joined;
}

Bytes ReplaceAll(ByteView bytes, std::string_view from, std::string_view to) {
  Bytes replaced;
  std::string_view rest = AsText(bytes);
  for (size_t at; (at = rest.find(from)) != rest.npos; rest.remove_prefix(at + from.size())) {
    Append(replaced, rest.substr(0, at));
    Append(replaced, to);
  }
  Append(replaced, rest);
  return replaced;
}

void AppendNumber(Bytes& bytes, size_t value, size_t minDigits) {
  const std::string digits = std::to_string(value);
  if (digits.size() < minDigits) bytes.insert(bytes.end(), minDigits - digits.size(), '0');
  Append(bytes, digits);
}

Bytes ProfileText(const SettingsProfile& profile, ByteRange range) {
  Bytes text = profile.CopyOut(range);
  text.erase(std::ranges::find(text, ascii::kNul), text.end());
  return text;
}

std::string_view ControlName(uint8_t byte) {
  static constexpr std::array<std::string_view, ' '> kNames = {
      "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
      "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
  return kNames.at(byte);
}

}  // namespace kestro::output
