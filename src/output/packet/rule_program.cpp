/*
 * Interprets a byte program that rebuilds a result's data. The program is a row of length-prefixed
 * rules; each runs against the same unchanged input, with tests and actions mixed in any order,
 * and gathers its output privately. A failed test passes control to the next rule, the first rule
 * to reach its end writes the result, and a fault stops the program. Until that write the caller's
 * output stays as it was.
 */
#include "output/packet/rule_program.h"

#include "base/byte_reader.h"
#include "output/text_edits.h"

namespace kestro::output {
namespace {

constexpr size_t kProgramLimit = 4094;  // the block, less the zero length that ends a program
constexpr size_t kRuleLengthSize = 2;

enum class Opcode : uint8_t {
  Always = 0x00,
  IdIs,
  IdIsNot,
  LengthIs,
  LengthIsNot,
  LengthBelow,
  LengthAtMost,
  LengthAbove,
  LengthAtLeast,
  Contains,
  HasAt,
  LastOfBatch,
  NotLastOfBatch,

  // From here up the opcodes act on the output; Run tells tests from actions by comparing with
  // CopyOne.
  CopyOne = 0x80,
  CopyRange,
  CopyRest,
  AppendText,
  InsertEvery,
  KeepAffixes,
  TrimLeading,
  TrimTrailing,
  Replace,
};

// Fails lets the next rule try; Faulty ends the whole program.
enum class Verdict { Holds, Fails, Faulty };

constexpr Verdict HoldsIf(bool condition) { return condition ? Verdict::Holds : Verdict::Fails; }

// One rule, run against one result. Positions count from 1.
class Rule {
 public:
  Rule(ByteView code, const EditedResult& input)
      : code_(code), input_(input), capacity_(input.Is(SymbologyCode::QrCode) ? 2 * kMaxResultData : kMaxResultData) {}

  Verdict Run() {
    // A rule of length 2 has no code. Without this test it would hold with empty output and wipe
    // the data.
    if (code_.AtEnd()) return Verdict::Faulty;
    while (!code_.AtEnd()) {
      const auto opcode = static_cast<Opcode>(code_.Byte());
      const Verdict verdict = opcode < Opcode::CopyOne ? Test(opcode) : Act(opcode);
      // Checked before the verdict, so a test whose operands run past the end of the rule counts
      // as faulty, not as failed.
      if (code_.Overrun() || output_.size() > capacity_) return Verdict::Faulty;
      if (verdict != Verdict::Holds) return verdict;
    }
    return Verdict::Holds;
  }

  void WriteTo(EditedResult& result) const {
    // The output starts empty, so input that no action copied is gone: a rule with nothing but
    // Always leaves empty data.
    result.data = output_;
    result.suppressAffixes = !keepsAffixes_;
  }

 private:
  Verdict Test(Opcode opcode) {
    const size_t length = input_.data.size();
    const bool isLast = input_.source.batchIndex == input_.source.batchLast;
    // clang-format off
    switch (opcode) {
      case Opcode::Always:         return Verdict::Holds;
      case Opcode::IdIs:           return HoldsIf(input_.idChar == (code_.Word() & 0xFF));
      case Opcode::IdIsNot:        return HoldsIf(input_.idChar != (code_.Word() & 0xFF));
      case Opcode::LengthIs:       return HoldsIf(length == code_.Word());
      case Opcode::LengthIsNot:    return HoldsIf(length != code_.Word());
      case Opcode::LengthBelow:    return HoldsIf(length < code_.Word());
      case Opcode::LengthAtMost:   return HoldsIf(length <= code_.Word());
      case Opcode::LengthAbove:    return HoldsIf(length > code_.Word());
      case Opcode::LengthAtLeast:  return HoldsIf(length >= code_.Word());
      case Opcode::Contains:       return HoldsIf(input_.Text().find(code_.CountedText()) != std::string_view::npos);
      case Opcode::HasAt:          return HasAt();
      case Opcode::LastOfBatch:    return HoldsIf(isLast);
      case Opcode::NotLastOfBatch: return HoldsIf(!isLast);
      default:                     return Verdict::Faulty;
    }
    // clang-format on
  }

  Verdict Act(Opcode opcode) {
    // clang-format off
    switch (opcode) {
      case Opcode::CopyOne:
      case Opcode::CopyRange:
      case Opcode::CopyRest:     return Copy(opcode);
      case Opcode::Replace:      return Replace();
      case Opcode::AppendText:   Append(output_, code_.CountedText()); break;
      case Opcode::InsertEvery:  InsertEvery(); break;
      case Opcode::KeepAffixes:  keepsAffixes_ = true; break;
      case Opcode::TrimLeading:  DropFirst(output_, AsText(output_).find_first_not_of(code_.Byte())); break;
      case Opcode::TrimTrailing: TrimTrailing(code_.Byte()); break;
      default:                   return Verdict::Faulty;
    }
    // clang-format on
    return Verdict::Holds;
  }

  Verdict HasAt() {
    const size_t length = code_.Word();
    const size_t position = code_.Word();
    const std::string_view text = code_.Text(length);
    // Position 0 would wrap round to a huge offset in the subtraction below.
    if (position == 0) return Verdict::Faulty;
    return HoldsIf(Slice(input_.Text(), position - 1).starts_with(text));
  }

  // Appends the positions first to last, both included: 3 to 5 of "ABCDEFG" gives "CDE". CopyOne
  // reads one operand, CopyRange two, and CopyRest reads one and runs to the end of the input.
  Verdict Copy(Opcode opcode) {
    const size_t first = code_.Word();
    size_t last = input_.data.size();
    if (opcode != Opcode::CopyRest) last = opcode == Opcode::CopyRange ? code_.Word() : first;
    if (first == 0 || last > input_.data.size()) return Verdict::Faulty;
    Append(output_, Slice(input_.Text(), first - 1, last));
    return Verdict::Holds;
  }

  // All but the first of the inserted bytes count towards the next interval.
  void InsertEvery() {
    const size_t length = code_.Word();
    const size_t interval = code_.Word();
    const ByteView text = code_.Take(length);
    // Interval 2 and text "-" turn "ABCDEF" into "AB-CD-EF"; nothing is added after the last byte.
    // With interval 0 and one byte of text, the offset and the size grow in step, so the capacity
    // check is what ends the loop, and Run then finds the rule faulty.
    for (size_t at = interval; at < output_.size() && output_.size() <= capacity_; at += 1 + interval) {
      output_.insert(output_.begin() + at, text.begin(), text.end());
    }
  }

  void TrimTrailing(uint8_t character) {
    while (!output_.empty() && output_.back() == character) output_.pop_back();
  }

  Verdict Replace() {
    const std::string_view from = code_.CountedText();
    const std::string_view to = code_.CountedText();
    if (from.empty()) return Verdict::Faulty;
    output_ = ReplaceAll(output_, from, to);
    return Verdict::Holds;
  }

  ByteReader code_;
  const EditedResult& input_;
  // The largest output a rule may build, doubled for QR Code; going beyond it makes the rule
  // faulty.
  size_t capacity_;
  Bytes output_;
  bool keepsAffixes_ = false;
};

}  // namespace

void RunRuleProgram(ByteView program, const EditedResult& input, EditedResult& output) {
  ByteReader rules(program.first(std::min(program.size(), kProgramLimit)));
  for (Verdict verdict = Verdict::Fails; verdict == Verdict::Fails;) {
    const size_t length = rules.Word();
    // The length counts its own two bytes, so 7 means five bytes of code. Zero ends the program.
    if (length < kRuleLengthSize) return;
    const ByteView code = rules.Take(length - kRuleLengthSize);
    if (rules.Overrun()) return;
    Rule rule(code, input);
    verdict = rule.Run();
    if (verdict == Verdict::Holds) rule.WriteTo(output);
  }
}

}  // namespace kestro::output
