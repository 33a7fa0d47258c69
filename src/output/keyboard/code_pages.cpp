#include "output/keyboard/code_pages.h"

#include <iconv.h>

#include <bit>

namespace kestro::output {
namespace {

constexpr bool InRange(uint8_t byte, uint8_t first, uint8_t last) { return byte >= first && byte <= last; }

enum class ByteRole { Alone, Lead, Unassigned };

ByteRole RoleOf(uint8_t byte, CodePage page) {
  if (byte <= ascii::kDel) return ByteRole::Alone;
  switch (page) {
    case CodePage::Gbk:
      return ByteRole::Lead;
    case CodePage::Big5:
    case CodePage::Korean:
      return InRange(byte, 0x81, 0xFE) ? ByteRole::Lead : ByteRole::Unassigned;
    case CodePage::ShiftJis:
      if (InRange(byte, 0xA0, 0xDF)) return ByteRole::Alone;  // half-width katakana
      return InRange(byte, 0x81, 0xFC) ? ByteRole::Lead : ByteRole::Unassigned;
    default:
      return ByteRole::Alone;
  }
}

AltCodes CodePageValues(ByteView text, CodePage page) {
  AltCodes codes;
  for (size_t at = 0; at < text.size(); ++at) {
    const ByteRole role = RoleOf(text[at], page);
    if (role == ByteRole::Alone) {
      codes.push_back(text[at]);
    } else if (role == ByteRole::Lead && ++at < text.size()) {
      codes.push_back(text[at - 1] << 8 | text[at]);
    }
  }
  return codes;
}

bool SkipsLineFeed(CodePage page, bool asUnicode) {
  return asUnicode ? page == CodePage::Vietnamese : page >= CodePage::Arabic;
}

}  // namespace

const char* NameOf(CodePage page) {
  static constexpr const char* kNames[] = {"GBK",    "BIG5",       "CP932", "CP949", "CP1251",
                                           "CP1256", "ISO8859-15", "CP874", "CP1258"};
  const auto index = static_cast<size_t>(page);
  return index < std::size(kNames) ? kNames[index] : nullptr;
}

std::optional<Bytes> CodePageConvert(const char* from, const char* to, ByteView text) {
  constexpr size_t kMaxGrowth = 4;
  constexpr auto kFailure = static_cast<size_t>(-1);
  if (!from || !to) return std::nullopt;
  const iconv_t converter = iconv_open(to, from);
  if (reinterpret_cast<uintptr_t>(converter) == kFailure) return std::nullopt;

  Bytes input = ToBytes(text);
  Bytes output((input.size() + 1) * kMaxGrowth);
  char* in = reinterpret_cast<char*>(input.data());
  char* out = reinterpret_cast<char*>(output.data());
  size_t inLeft = input.size();
  size_t outLeft = output.size();
  // CP1258 holds a letter back in case an accent follows; the second call makes it give that up.
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != kFailure &&
                         iconv(converter, nullptr, nullptr, &out, &outLeft) != kFailure;
  iconv_close(converter);
  if (!converted) return std::nullopt;
  output.resize(output.size() - outLeft);
  return output;
}

bool IsValidUtf8(ByteView text) {
  constexpr uint8_t kHighestAlone = 0x80;  // the euro sign of several code pages
  const auto isTrail = [](uint8_t byte) { return std::countl_one(byte) == 1; };
  while (!text.empty()) {
    const bool alone = text.front() <= kHighestAlone;
    const size_t length = alone ? 1 : std::countl_one(text.front());
    if ((!alone && isTrail(text.front())) || length > std::min<size_t>(text.size(), 4)) return false;
    if (!std::ranges::all_of(text.subspan(1, length - 1), isTrail)) return false;
    text = text.subspan(length);
  }
  return true;
}

AltCodes Ucs2Values(ByteView ucs2) {
  AltCodes values;
  for (size_t at = 0; at + 1 < ucs2.size(); at += 2) values.push_back(ucs2[at] | ucs2[at + 1] << 8);
  return values;
}

std::optional<AltCodes> AltCodesOf(ByteView text, CodePage page, bool asUnicode) {
  const bool isUtf8 = IsValidUtf8(text);
  std::optional<Bytes> encoded = ToBytes(text);
  if (isUtf8 || asUnicode)
    encoded = CodePageConvert(isUtf8 ? kUtf8 : NameOf(page), asUnicode ? kUcs2 : NameOf(page), text);
  if (!encoded) return std::nullopt;

  AltCodes codes = asUnicode ? Ucs2Values(*encoded) : CodePageValues(*encoded, page);
  if (SkipsLineFeed(page, asUnicode)) std::erase(codes, '\n');
  return codes;
}

}  // namespace kestro::output
