// The engine's settings. Readers ask for them by tag: ctx.menu[MenuTag::Code39Min].
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string>
#include <string_view>

#include "decoders/corvexa/core/menu_tag.h"

namespace kestro {

// Values of MenuTag::DecodeMode. Any other selects the matrix pass.
inline constexpr int kCvxHorizontalStrips = 2;
inline constexpr int kCvxBlockPass = 3;
inline constexpr int kCvxVerticalStrips = 5;

// Values of MenuTag::Vigour run from 0 to this; higher ones act as this.
inline constexpr int kCvxFullVigour = 2;

// Values of MenuTag::AimWindow. Any other is a fixed window.
inline constexpr int kCvxWindowOff = 0;
inline constexpr int kCvxWindowFollowsCentre = 1;

// Values of MenuTag::Gs1Emulation, by which GS1 data of other symbologies passes for GS1-128 or GS1 DataBar. 0 is off.
inline constexpr int kCvxGs1AsCode128 = 1;       // the element string, with "]C1"
inline constexpr int kCvxGs1AsDataBar = 2;       // the element string, with "]e0"
inline constexpr int kCvxGs1IdentifierOnly = 3;  // "]C1", the data as it is

class CvxMenu {
 public:
  CvxMenu();  // with the defaults

  // For the engine itself, which names only number settings.
  int operator[](MenuTag tag) const { return numbers_[SlotOf(tag)]; }
  int& operator[](MenuTag tag) { return numbers_[SlotOf(tag)]; }
  bool On(MenuTag tag) const { return (*this)[tag] != 0; }
  bool Allows(int length, MenuTag min, MenuTag max) const { return length >= (*this)[min] && length <= (*this)[max]; }
  std::string_view Text(MenuTag tag) const;

  // For the host, which may name anything.
  bool Set(MenuTag tag, int value);
  std::optional<int> Get(MenuTag tag) const;
  bool SetText(MenuTag tag, std::string_view text);

  // Label and value, as the settings dump shows them; empty for a tag that is no number or text setting.
  std::string Describe(MenuTag tag) const;

 private:
  static constexpr size_t kNumberSlots = 1024;
  static constexpr size_t kTextCount = 5;

  // MenuTag::StatusCharacter lies beyond them: the engine keeps it apart.
  static size_t SlotOf(MenuTag tag) {
    assert(static_cast<size_t>(tag) < kNumberSlots);
    return static_cast<size_t>(tag);
  }

  std::array<int, kNumberSlots> numbers_{};
  std::array<std::string, kTextCount> texts_;
};

}  // namespace kestro
