// What the values of a Code 128 symbol mean: the check character, the function characters that make it GS1-128 or
// a reader-programming symbol, the text of its code sets, and the identifier of the result.
#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {

namespace {

namespace flag = code128_flag;
using code128::CodeSet;

// Fail compares with a strict greater-than, so it returns 1 from the third character on and 0
// after one or two.
constexpr int kClaimAfterCharacters = 2;

// The values between the start and the check character.
std::span<const uint8_t> DataValues(const QvoCode128State& state) {
  // The values run start, data, check, stop, so fewer than four hold no data. With seven values
  // the span covers ordered[1] to ordered[4].
  return state.valueCount < 4 ? std::span<const uint8_t>{}
                              : std::span<const uint8_t>(state.ordered).subspan(1, state.valueCount - 3u);
}

// A failed line can return 1 just as a decoded one does, so lineStatus is what tells the two
// apart.
uint8_t Fail(QvoLinearContext& linear, QvoLineStatus status) {
  linear.lineStatus = status;
  return linear.reading.reader.charactersRead > kClaimAfterCharacters ? 1 : 0;
}

// The latch a code-set character leads to from `set`, or nullopt for FNC4 and others.
std::optional<CodeSet> LatchOf(int value, CodeSet set) {
  const code128::Meaning meaning = code128::MeaningOf(value, set);
  if (meaning.kind == code128::Meaning::Kind::Latch) return meaning.set;
  return std::nullopt;
}

// Linkage kind of a GS1-128 symbol whose last data value is a code-set character: 1 or 2, else 0.
uint16_t LinkageKind(int last, CodeSet set) {
  // The set must be the one in force before the last value. The same value is no set change in its
  // own set: kCodeB in set B is FNC4 and kCodeC in set C is the digits 99, and both give 0 here.
  switch (set) {
    case CodeSet::B:
      return last == code128::kCodeC ? 1 : last == code128::kCodeA ? 2 : 0;
    case CodeSet::C:
      return last == code128::kCodeA ? 1 : last == code128::kCodeB ? 2 : 0;
    case CodeSet::A:
      return last == code128::kCodeB ? 1 : last == code128::kCodeC ? 2 : 0;
  }
  return 0;
}

// Walks the data values for the function characters; false when the symbol must be rejected.
bool ScanFunctions(QvoCode128State& state, const QvoCode128Settings& s) {
  const auto data = DataValues(state);
  // The set is tracked because a value's meaning depends on it: 96 and 97 are FNC3 and FNC2 in
  // sets A and B but plain digit pairs in set C. Flags are only added for functions found, so the
  // caller must have cleared those of the previous symbol.
  CodeSet set = code128::SetOfStart(state.ordered[0]);
  state.codeSetAorBUsed = false;
  for (size_t i = 0; i < data.size(); ++i) {
    const int v = data[i];
    if (set != CodeSet::C && v == code128::kFnc3) state.flags |= flag::kFnc3;
    if (set != CodeSet::C && v == code128::kFnc2) state.flags |= flag::kFnc2;
    if (v == code128::kFnc1 && i == 0) {
      state.flags |= flag::kFnc1First;
      // Only in set C can the value after FNC1 be the digit pair 01, so only there does the symbol
      // become a candidate for AI (01).
      if (!s.gs1Enabled)
        state.flags |= flag::kGs1WhileDisabled;
      else if (set == CodeSet::C)
        state.flags |= flag::kAi01Candidate;
    }
    if (v == code128::kFnc1 && i == 1) state.flags |= flag::kFnc1Second;
    // Value 1 in set C is the pair "01"; FNC1 does not change the set, so the candidate is still
    // in set C here.
    if (i == 1 && v != 1) state.flags &= uint16_t(~flag::kAi01Candidate);
    // This has to come before the latch below, because LinkageKind needs the set in which the last
    // value was read, not the one it leads to.
    if (i + 1 == data.size() && (state.flags & flag::kFnc1First)) {
      const uint16_t kind = LinkageKind(v, set);
      if (kind)
        state.link = uint16_t((state.link & ~(0xFF << code128_link::kKindShift)) | kind << code128_link::kKindShift);
    }
    if (const auto latch = LatchOf(v, set)) {
      if (*latch != CodeSet::C) state.codeSetAorBUsed = true;
      set = *latch;
    }
  }
  // With FNC1 as the only data value the loop never reaches index 1, so the candidate flag has to
  // be dropped here.
  if (data.size() < 2) state.flags &= uint16_t(~flag::kAi01Candidate);
  const bool bothPositions = (state.flags & flag::kFnc1First) && (state.flags & flag::kFnc1Second);
  return !bothPositions || (s.options & code128_store::option::kFnc1BothPositions);
}

uint16_t LinkKind(const QvoCode128State& state) { return uint16_t(state.link >> code128_link::kKindShift & 0xFF); }

// A programming symbol whose text is read in programming mode: Start B, then FNC3 99 99 2, or 94.
bool ProgrammingText(const QvoCode128State& state) {
  // This is asked only for symbols that contain FNC3, so a leading 94 alone does not make a
  // programming symbol. In the longer form the first 99 latches from set B to set C, where the
  // second is the digits 99 and the 2 is the digits 02.
  const auto data = DataValues(state);
  if (state.ordered[0] != code128::kStartB || data.empty()) return false;
  constexpr int kProgrammingCharacter = 94;
  if (data[0] == kProgrammingCharacter) return true;
  return data.size() >= 4 && data[0] == code128::kFnc3 && data[1] == code128::kCodeC && data[2] == code128::kCodeC &&
         data[3] == 2;
}

}  // namespace

// The check value covers the start and data values; it is the last but one and the stop is the
// last. Start B (104) and "A" (33) give (104 + 33) mod 103 = 34, so 104, 33, 34, 106 passes.
bool QvoCode128ChecksumOk(std::span<const uint8_t> values) {
  if (values.size() < 4) return false;
  const auto checked = values.first(values.size() - 2);
  return code128::CheckValue(checked) == values[values.size() - 2];
}

// Expects state.ordered in reading order, start value first. The flags found here stay in the
// shared state, where QvoCode128ToText and later QvoCode128Accept read them, so they must not
// change before the post-check has run.
uint8_t QvoCode128Interpret(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode128State& state = linear.code128;
  const QvoCode128Settings s = QvoCode128SettingsOf(engine);
  const std::span<const uint8_t> values(state.ordered.data(), state.valueCount);
  if (!QvoCode128ChecksumOk(values)) return Fail(linear, QvoLineStatus::CheckFailed);

  // Drops what an earlier symbol left, except the joined-pair mark, and keeps the check value in
  // the upper bits. It must precede ScanFunctions, which adds to these flags.
  state.flags = uint16_t((state.flags & flag::kJoinedPair) | values[values.size() - 2] << flag::kCheckShift);
  // A linkage or append kind belongs to the symbol that carried it, not to the next one.
  state.link &= uint16_t(~(0xFF << code128_link::kKindShift));
  result.rawSymbology = qvo_id::kCode128;
  if (!ScanFunctions(state, s)) return Fail(linear, QvoLineStatus::ConversionFailed);
  const bool gs1 = state.flags & flag::kFnc1First;
  // The fixed format applies to plain symbols only; GS1-128 and linked symbols pass this test.
  if (s.fixedFormat && state.codeSetAorBUsed && !gs1 && LinkKind(state) == 0)
    return Fail(linear, QvoLineStatus::ConversionFailed);
  // After this block the candidate flag remains only on an unlinked GS1-128 symbol in GTIN mode.
  // QvoCode128ToText and QvoCode128Accept rely on that when they leave out the prefix and cut the
  // text to the GTIN.
  if (s.gtinMode) {
    if (LinkKind(state) != 0)
      state.flags &= uint16_t(~flag::kAi01Candidate);
    else if (gs1 && !(state.flags & flag::kAi01Candidate))
      return Fail(linear, QvoLineStatus::ConversionFailed);
  } else {
    state.flags &= uint16_t(~flag::kAi01Candidate);
  }

  const bool fnc3 = state.flags & flag::kFnc3;
  // A command that is not programming text is handed on as symbol values, with start, check and
  // stop included. The data points into the shared state and is valid only until the next symbol
  // overwrites it.
  if (fnc3 && !ProgrammingText(state)) {
    result.dataForm = QvoDataForm::Command;
    result.data = state.ordered.data();
    result.dataLength = state.valueCount;
    result.direction = 1;
  } else if (s.rawValues && !fnc3) {
    result.dataForm = QvoDataForm::WidenBytes;
    result.data = state.ordered.data();
    result.dataLength = state.valueCount;
    result.direction = 1;
  } else {
    if (fnc3) {
      result.dataForm = QvoDataForm::Command;
      result.recordFlag = 1;
    }
    if (!QvoCode128ToText(engine, result, fnc3)) return Fail(linear, QvoLineStatus::ConversionFailed);
  }
  // FNC2 replaces any linkage kind found by the scan. The option to ignore it affects text only; a
  // command is still marked as a part.
  if (state.flags & flag::kFnc2) {
    if (result.dataForm == QvoDataForm::Command)
      state.link = uint16_t((state.link & 0x7F) | kind_code::kCode128CommandPart << code128_link::kKindShift);
    else if (!(s.options & code128_store::option::kIgnoreFnc2))
      state.link = uint16_t((state.link & 0x7F) | kind_code::kCode128AppendSegment << code128_link::kKindShift);
  }
  // Read last, because FNC2 may just have changed the kind.
  result.kindCode = LinkKind(state);
  result.postCheck = QvoCode128Accept;
  result.reencoder = QvoCode128ReencodeText;
  result.kind = QvoResultKind::Decoded;
  if (result.dataForm == QvoDataForm::None) result.dataForm = QvoDataForm::Text;
  return 1;
}

// Needs the flags and linkage kind of ScanFunctions. Returns false when the output is full, a
// value has no meaning in its place, or the finished text breaks the AI (01) or fixed-format rule.
bool QvoCode128ToText(QvoEngine& engine, QvoSymbolResult& result, bool programming) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode128State& state = linear.code128;
  const QvoCode128Settings s = QvoCode128SettingsOf(engine);
  const std::span<uint8_t> out = linear.CharOutput();
  size_t length = 0;
  const auto put = [&](uint8_t c) {
    if (length >= out.size()) return false;
    out[length++] = c;
    return true;
  };
  const bool gs1 = state.flags & flag::kFnc1First;
  if (gs1) {
    result.symbology = qvo_id::kGs1128;
    if (state.flags & flag::kGs1WhileDisabled) result.flags |= result_flag::kNotEnabledVariant;
    // An AI (01) text gets no prefix because QvoCode128Accept cuts its first two characters as
    // "01".
    if (s.gs1Prefix && !(state.flags & flag::kAi01Candidate)) {
      for (const uint8_t c : {uint8_t(']'), uint8_t('C'), uint8_t('1')}) put(c);
      result.flags |= result_flag::kAimPrefixed;
    }
  }
  const auto data = DataValues(state);
  CodeSet latched = code128::SetOfStart(state.ordered[0]);
  bool shifted = false;
  const bool fnc4Active = !(s.options & code128_store::option::kIgnoreFnc4);
  bool extendedLatch = false, extendNext = false, lastWasFnc4 = false;
  for (size_t i = 0; i < data.size(); ++i) {
    const int v = data[i];
    // A shift swaps A and B for one value; `latched` stays as it is, so the next value is back in
    // the old set.
    const CodeSet set = shifted ? (latched == CodeSet::A ? CodeSet::B : CodeSet::A) : latched;
    shifted = false;
    // FNC4 is the character that would latch to the set already in force. With the ignore option
    // on, it falls through to the latch case below, where LatchOf yields nothing and it is
    // dropped.
    const bool fnc4 = fnc4Active && set != CodeSet::C && v == (set == CodeSet::A ? code128::kCodeA : code128::kCodeB);
    if (fnc4) {
      // One FNC4 extends the next character; two in a row toggle the extension for all that follow
      // and cancel the single one.
      if (lastWasFnc4) {
        extendedLatch = !extendedLatch;
        extendNext = false;
        lastWasFnc4 = false;
      } else {
        extendNext = true;
        lastWasFnc4 = true;
      }
      continue;
    }
    lastWasFnc4 = false;
    // Set C values are digit pairs with the leading zero kept: 7 gives "07".
    if (set == CodeSet::C && v <= code128::kCodeC) {
      if (!put(uint8_t('0' + v / 10)) || !put(uint8_t('0' + v % 10))) return false;
      continue;
    }
    if (set != CodeSet::C && v < code128::kFnc3) {
      const code128::Meaning meaning = code128::MeaningOf(v, set);
      // A single FNC4 inverts the latched state for one character: after FNC4 FNC4, "a" becomes 97
      // + 128 = 225, while FNC4 "b" is again plain 98.
      const bool extended = extendedLatch != extendNext;
      extendNext = false;
      if (!put(uint8_t(meaning.value + (extended ? 128 : 0)))) return false;
      continue;
    }
    switch (v) {
      case code128::kFnc2:
        break;
      case code128::kShift:
        if (set == CodeSet::C) return false;
        shifted = true;
        break;
      case code128::kCodeC:
      case code128::kCodeB:
      case code128::kCodeA:
        if (const auto latch = LatchOf(v, set)) latched = *latch;
        break;
      case code128::kFnc1:
        // FNC1 in the first or second place marks the kind of symbol and is not data; further on
        // it separates fields and becomes the replacement character.
        if ((i == 0 && gs1) || (i == 1 && (state.flags & flag::kFnc1Second))) break;
        if (!put(s.fnc1Replacement)) return false;
        break;
      case code128::kFnc3:
        if (!programming) return false;
        break;
      default:
        return false;
    }
  }
  result.data = out.data();
  result.dataLength = uint16_t(length);
  result.direction = 1;
  result.dataForm = programming ? QvoDataForm::Command : QvoDataForm::Text;
  constexpr size_t kAi01Longer = 15;
  // At least 16 characters, "01" and fourteen digits, so that the cut in QvoCode128Accept has
  // enough text.
  if (state.flags & flag::kAi01Candidate) return length > kAi01Longer;
  constexpr size_t kFixedLength = 14;
  constexpr uint32_t kFixedCheckPosition = 7;
  if (s.fixedFormat && !gs1 && LinkKind(state) == 0) {
    // The seventh character is the modulo-11 check of the six digits in front of it.
    return length == kFixedLength &&
           QvoChecksumMod11W72(QvoTextView{out.data(), uint16_t(length), 1}, uint16_t(kFixedCheckPosition));
  }
  return true;
}

// Runs as the post-check on finished results; 0 rejects the result. It reads the flags and link of
// the shared state, which must still belong to this symbol.
uint32_t QvoCode128Accept(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCode128State& state = QvoLinear(engine).code128;
  const QvoCode128Settings s = QvoCode128SettingsOf(engine);
  constexpr uint8_t kGroup = 'C';
  // These offsets must match kCodeString and kGs1CodeString in the store header.
  constexpr uint32_t kCodeStringAt = 10, kGs1CodeStringAt = 16;
  const auto identify = [&](uint8_t letter, uint8_t modifier, bool gs1Strings) {
    result.aimCode = letter;
    result.aimModifier = modifier;
    result.codeIdentifier = gs1Strings ? s.gs1CodeIdentifier : s.codeIdentifier;
    result.identifierExtra = QvoStoreCodeString(engine, kGroup, gs1Strings ? kGs1CodeStringAt : kCodeStringAt);
  };
  if (result.dataForm == QvoDataForm::Command) {
    identify('X', '0', false);
    return result.dataLength > 1 ? 1 : 0;
  }
  const uint8_t symbology = result.symbology;
  if (symbology == qvo_id::kCodablockF) {
    QvoCodablockSetIdF(engine, result);
    return 1;
  }
  if (symbology != qvo_id::kCode128 && symbology != qvo_id::kGs1128 && symbology != qvo_id::kIsbt128) return 1;
  const bool gs1 = symbology == qvo_id::kGs1128;
  // The length counts the text as it stands, a ]C1 prefix included, and an AI (01) text before its
  // cut. The fixed format skips the test because its text has its own length rule.
  if (!(s.fixedFormat && !gs1) && !QvoLengthAllowed(result.dataLength, s.lengthMode, s.length1, s.length2, s.length3))
    return 0;
  const bool ai01 = gs1 && (state.flags & flag::kAi01Candidate);
  if (ai01) {
    // "01" and the fourteen digits of the GTIN.
    constexpr uint16_t kAiLength = 2, kGtinLength = 14;
    if (result.dataLength < kAiLength + kGtinLength) return 0;
    // Anything after the GTIN is dropped: a text of 26 characters also ends as fourteen digits.
    result.data += kAiLength;
    result.dataLength = kGtinLength;
  }
  if (gs1) {
    identify(ai01 ? 'X' : 'C', ai01 ? '0' : '1', true);
  } else if (symbology == qvo_id::kIsbt128) {
    const bool joined = state.flags & flag::kJoinedPair;
    const bool tablePair = state.link & code128_link::kTablePair;
    // A pair joined by the table gives ]C4, any other joined pair ]X0 and a single symbol ]C0.
    identify(joined && !tablePair ? 'X' : 'C', joined && tablePair ? '4' : '0', false);
    result.reencoder = nullptr;
  } else {
    identify('C', state.flags & flag::kFnc1Second ? '2' : '0', false);
  }
  return 1;
}

}  // namespace kestro::qvo
