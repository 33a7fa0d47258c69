#include "frontend/glue/result_intake.h"

#include <string_view>

#include "base/console.h"
#include "frontend/frame_plan.h"
#include "frontend/glue/symbology_labels.h"
#include "frontend/setting_marks.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/symbol_rules.h"
#include "settings/fields/system.h"

namespace kestro {
namespace {

constexpr uint8_t kLeadingFnc1 = 0xF1;

bool HasFnc3(const SdResult& symbol) {
  return symbol.symbology == SdSymbology::Code128 && (symbol.variant & kVariantFnc3) != 0;
}

bool IsPdf417SettingCode(const SdResult& symbol) {
  return symbol.symbology == SdSymbology::Pdf417 && symbol.subKind == kPdf417SettingCodeKind;
}

void DumpData(ByteView data) {
  ConsolePrint("\r\n\r\n%s\r\n\r\n", "Here is decoded data:");
  for (const uint8_t byte : data) ConsolePrint("0x%x   ", byte);
  ConsolePrint("\r\n\r\n");
}

}  // namespace

void ResultIntake::BeginFrame(std::span<DecodeResult> records) {
  results_ = ResultArray(records);
  combiner_.Reset();
}

void ResultIntake::DecodedDataCallback(const SdResult& result) {
  if (results_.Full() || result.data.empty()) return;
  TakeAsCurrent(result);
  if (profile_[kDebugDumpsData] != 0) DumpData(current_.data);
  if (IsDisabledCode128()) return;
  if (results_.Capacity() == 1 && !current_.data.empty() && !profile_.Any({kOcrEnabled, kDigitsOnly})) {
    hooks_.lightingOffAfterRead();
  }

  const int countBefore = results_.Count();
  const bool isSettingCode = CurrentIsSettingCode();
  if (isSettingCode) {
    StoreSettingCode();
  } else {
    combiner_.CombineCurrent(current_);
  }
  if (results_.Count() > countBefore && !Accepts(results_.Last(), isSettingCode)) results_.TakeBackTo(countBefore);

  if (results_.Full()) {
    frontEnd_.SD_Stop();
  } else {
    frontEnd_.SD_ClearStop();
  }
}

void ResultIntake::EndFrame() {
  const int countBefore = results_.Count();
  combiner_.CombineFlushPending();
  if (results_.Count() > countBefore && !hooks_.isNewRead(results_.Last())) results_.TakeBackTo(countBefore);
}

void ResultIntake::TakeAsCurrent(const SdResult& result) {
  static_cast<SdSymbolInfo&>(current_) = result;
  // Only a GS1-128 symbol may carry its first FNC1 as a mark; elsewhere the byte is an "ñ" of Latin-1 text.
  const bool marked = result.symbology == SdSymbology::Code128 && result.VariantCharacter() == '1' &&
                      !result.data.empty() && result.data.front() == kLeadingFnc1;
  current_.data.Assign(ByteView(result.data).subspan(marked ? 1 : 0));
  if (HeldToWindow(result.engine)) {
    for (Point& corner : current_.corners) corner += frontEnd_.Window().Origin();
  }
}

// The engines always read Code 128, for the sake of the setting codes.
bool ResultIntake::IsDisabledCode128() const {
  return current_.symbology == SdSymbology::Code128 && profile_[kCode128Enabled] == 0 && !HasFnc3(current_) &&
         !HasSettingCodePrefix(current_.Text());
}

// In emulation a setting code loses its marks here and goes on as data.
bool ResultIntake::CurrentIsSettingCode() {
  const bool marked = HasFnc3(current_) || current_.readerProgramming;
  if (!marked && !IsPdf417SettingCode(current_)) return false;
  if (!hooks_.emulationMode() || (marked && current_.Text() == kEmulationToggle)) return true;
  current_.variant &= ~kVariantFnc3;
  current_.readerProgramming = false;
  return false;
}

void ResultIntake::StoreSettingCode() {
  DecodeResult& record = results_.Next();
  LabelRecord(record, current_);
  record.variant = 0;
  if (IsPdf417SettingCode(current_)) record.modifiers |= modifier::kSettingCode;
  record.data.Assign(current_.data);  // leaves it empty when they do not fit
  results_.Keep();
  combiner_.Reset();
}

bool ResultIntake::Accepts(const DecodeResult& record, bool isSettingCode) const {
  const DecodeWindowMode mode{profile_[kDecodeWindowMode]};
  const bool aimed = mode == DecodeWindowMode::AroundCentre || mode == DecodeWindowMode::Fixed;
  if (aimed && record.corners != Quad{} && !ResultIntersectsAoi(record, AreaOfInterest(profile_))) {
    ConsolePrint("This barcode doesn't intersect AOI\r\n");
    return false;
  }
  if (!hooks_.isNewRead(record)) return false;
  return isSettingCode || profile_[kEmptyOutputIsNoRead] == 0 || hooks_.resultHasOutput(record);
}

}  // namespace kestro
