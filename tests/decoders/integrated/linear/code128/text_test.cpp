// Text assembly from decided column values: code sets, shifts, function characters and extended ASCII.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

using namespace code128;

// The text is copied out whether or not assembly succeeded, so a test can check what was gathered
// before a failure.
struct Assembled {
  bool ok = false;
  std::string text;
  uint32_t flags = 0;
};

// values: the start, the data characters and the check character; the stop follows.
Assembled Assemble(const std::vector<int>& values, bool interpret = true) {
  auto s = std::make_unique<IntgCode128State>();
  s->mode = IntgCode128Mode::FromStart;
  s->options = interpret ? 1 << code128_option::kInterpretFunctionsBit : 0;
  s->tracker.lattice.rows = kIntgCode128Rows;
  s->tracker.lattice.columns = kIntgCode128Columns;
  s->tracker.lattice.cells = s->cells;
  int col = kIntgCode128FirstColumn;
  for (const int v : values) s->Result(col++).value = v;
  s->Result(col).value = kStop;
  // The end column is the stop's own, one past the check character.
  s->endColumn = col;
  Assembled a;
  a.ok = IntgCode128AssembleText(*s);
  a.text.assign(reinterpret_cast<const char*>(s->text.Data()), static_cast<size_t>(s->text.length));
  a.flags = s->flags;
  return a;
}

constexpr int B(char c) { return c - ' '; }

TEST(IntgCode128Text, FollowsCodeSetsAndShifts) {
  // In set A, 65 is the control byte 0x01. After the shift the same 65 is read once in set B, as
  // 'a', and the next 65 is 0x01 again. The closing 0 only fills the check character's place; it
  // adds no text.
  EXPECT_EQ(Assemble({kStartA, 'A' - ' ', 65, kShift, 65, 65, 0}).text,
            "A\x01"
            "a\x01");
  // In set C, 99 is the digit pair "99", not a change of set.
  EXPECT_EQ(Assemble({kStartC, 7, 99, kCodeB, B('x'), 0}).text, "0799x");
  EXPECT_EQ(Assemble({kStartB, B('a'), kCodeC, 12, kCodeA, 65, 0}).text, "a12\x01");
}

TEST(IntgCode128Text, ShiftsToTheUpperHalfByFnc4) {
  // Code B inside set B is FNC4: it adds 128 to the next character, 0x41 to 0xC1.
  EXPECT_EQ(Assemble({kStartB, kCodeB, B('A'), 0}).text, "\xC1");
  // Two in a row latch the upper half until two more release it.
  EXPECT_EQ(Assemble({kStartB, kCodeB, kCodeB, B('A'), B('B'), kCodeB, kCodeB, B('C'), 0}).text,
            "\xC1\xC2"
            "C");
  // Under the latch, a single FNC4 puts just one character back in the lower half.
  EXPECT_EQ(Assemble({kStartB, kCodeB, kCodeB, B('A'), kCodeB, B('B'), B('C'), 0}).text,
            "\xC1"
            "B\xC3");
  EXPECT_EQ(Assemble({kStartB, kCodeB, B('A'), 0}, false).text,
            "\xF4"
            "A");
}

TEST(IntgCode128Text, TakesFnc1ByItsPlace) {
  // A leading FNC1 gives only a flag; a later one becomes the separator 0x1D.
  Assembled gs1 = Assemble({kStartC, kFnc1, 1, 23, kFnc1, 45, 0});
  EXPECT_EQ(gs1.text,
            "0123\x1D"
            "45");
  EXPECT_EQ(gs1.flags, code128_flag::kFnc1First);
  Assembled second = Assemble({kStartB, B('A'), kFnc1, B('B'), 0});
  EXPECT_EQ(second.text, "AB");
  EXPECT_EQ(second.flags, code128_flag::kFnc1Second);
  EXPECT_EQ(Assemble({kStartC, kFnc1, 1, 0}, false).text,
            "\xF1"
            "01");
  Assembled flags = Assemble({kStartB, kFnc2, kFnc3, B('Z'), 0});
  EXPECT_EQ(flags.text, "Z");
  EXPECT_EQ(flags.flags, code128_flag::kFnc2 | code128_flag::kFnc3);
}

TEST(IntgCode128Text, StopsAtAValueNoCodeSetHas) {
  // A start value among the data ends assembly, keeping the "A" before it.
  const Assembled a = Assemble({kStartB, B('A'), kStartA, B('B'), 0});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.text, "A");
  EXPECT_TRUE(Assemble({kStartB, B('A'), -1, B('B'), 0}).ok);  // an undecided value gives nothing
}

}  // namespace
}  // namespace kestro
