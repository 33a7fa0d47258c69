// The settings of the stacked and matrix symbologies and of OCR.
#include <algorithm>

#include "frontend/glue/setting_table.h"
#include "settings/fields/decoder.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/two_dimensional.h"

namespace kestro::setting_table {
namespace {

using enum SdPropertyId;

// Shared by the QrEnable row and CorvexaReadsQr, so that both judge by the same four settings.
constexpr auto kQrKinds = Bits<kQrEnabled, kQrInverse, kMicroQrEnabled, kMicroQrInverse>;

// Corvexa has one switch for QR Code and Micro QR in both polarities.
int CorvexaReadsQr(const SettingsProfile& profile) {
  // With kAdvancedQr set, one kind is enough to turn the switch on. Without it all four kinds and
  // kLongDecode are needed: a profile with only kQrEnabled gives 1 in the first case and 0 in the
  // second.
  if (profile[kAdvancedQr] != 0) return kQrKinds(profile) != 0;
  return AllOf<kLongDecode, kQrEnabled, kQrInverse, kMicroQrEnabled, kMicroQrInverse>(profile);
}

int OcrTemplates(const SettingsProfile& profile) {
  // The two settings are alternatives and aren't merged. While the passport setting is not zero,
  // kOcrTemplates is ignored and the field's mask is sent, whatever the field's value.
  return profile[kOcrPassportTemplate] != 0 ? kOcrPassportTemplate.Mask() : profile[kOcrTemplates];
}

int DataMatrixKinds(const SettingsProfile& profile) {
  constexpr int kLowIntensity = 0x10;
  // Low intensity is added on top of the two polarities: a setting of 1 contributes 0x10, even
  // when both polarities are off. The When row below the one that uses this asks only for the
  // polarities, so low intensity alone doesn't meet its condition.
  return Bits<kDataMatrixEnabled, kDataMatrixInverse>(profile) + profile[kDataMatrixLowIntensity] * kLowIntensity;
}

// Values above 2 are sent as 2; 0, 1 and 2 pass unchanged.
int SmallDataMatrix(const SettingsProfile& profile) { return std::min(profile[kDataMatrixSmall], 2); }

int MaxiCodeModes(const SettingsProfile& profile) {
  constexpr int kAllModes = 0x7F;
  // The product turns a switch into a mask: 0 stays 0 and 1 becomes 0x7F, seven modes at once.
  // This holds only while the field is 0 or 1, as a 2 would give 0xFE.
  return profile[kMaxiCodeEnabled] * kAllModes;
}

// A row takes its value from a profile field, a constant or a function of the profile. A Detail
// row doesn't name the condition it hangs on, so keep it behind the Enable or When row of its own
// symbology when adding or moving rows. The Micro PDF417 lengths are constants, so no setting
// changes them.
constexpr Row kTwoDimensional[] = {
    Always(FastLinearDecodes, kFastLinearDecodes),

    Enable(Pdf417Enable, kPdf417Enabled),
    Detail(Pdf417MinLength, kPdf417MinLength),
    Detail(Pdf417MaxLength, {kPdf417MaxLength, 2750}),
    Always(MacroPdf417Collect, kMacroPdf417Enabled),

    Always(MicroPdf417Enable, kMicroPdf417Enabled),
    Always(MicroPdf417MinLength, 1),
    Always(MicroPdf417MaxLength, 2435),
    Always(TuneMicroPdf417, 1),

    Enable(OcrEnable, Bits<kOcrEnabled, kOcrInverse>),
    Detail(TuneOcrPassportChecks, 1),
    Detail(TuneOcrBusyBackground, kOcrBusyBackground),
    Detail(TuneOcrUpperCase, kOcrUpperCase),
    Detail(Orientation, kOcrDirection),
    Detail(TuneOcrSingleLines, 1),
    Detail(TuneOcrUncertainCharacters, 1),
    Always(TuneOcrTemplates, OcrTemplates),

    Always(DataMatrixEnable, DataMatrixKinds),
    When(AnyOf<kDataMatrixEnabled, kDataMatrixInverse>),
    Detail(TuneDataMatrixRectangular, kDataMatrixRectangular),
    Detail(TuneDataMatrixMaxSize, {kDataMatrixMaxSize, 144}),
    Detail(TuneDataMatrixMinSize, {kDataMatrixMinSize, 8}),
    Detail(TuneDataMatrixLowContrast, kDataMatrixLowContrast),
    Detail(TuneDataMatrixUnevenModules, kDataMatrixUnevenModules),
    Detail(TuneDataMatrixShiftedTiles, kDataMatrixShiftedTiles),
    Detail(TuneDataMatrixSmall, SmallDataMatrix),
    Detail(TuneDataMatrixBinarise, kDataMatrixBinarise),
    Detail(TuneDataMatrixOrientation, kDataMatrixOrientation),
    Detail(TuneDataMatrixDeformed, kDataMatrixDeformed),
    Detail(DataMatrixMinLength, kDataMatrixMinLength),
    Detail(DataMatrixMaxLength, {kDataMatrixMaxLength, 10240}),
    Detail(TuneDataMatrixHighDensity, kDataMatrixHighDensity),
    Detail(DataMatrixMirror, kDataMatrixMirror),

    Enable(AztecEnable, Bits<kAztecEnabled, kAztecInverse>),
    Detail(TuneAztec, 1),
    Detail(AztecAppend, kStructuredAppend),
    Detail(AztecMinLength, kAztecMinLength),
    Detail(AztecMaxLength, {kAztecMaxLength, 10240}),

    Always(HanXinEnable, Bits<kHanXinEnabled, kHanXinInverse>),

    Enable(QrEnable, kQrKinds),
    Detail(TuneQr, 1),
    Detail(TuneQrUnevenModules, 1),
    Detail(TuneQrSmall, 1),
    Detail(QrMinLength, kQrMinLength),
    Detail(QrMaxLength, {kQrMaxLength, 102400}),
    Always(CorvexaQrEnable, CorvexaReadsQr),

    Enable(MaxiCodeEnable, MaxiCodeModes),
    Detail(MaxiCodeMinLength, kMaxiCodeMinLength),
    Detail(MaxiCodeMaxLength, {kMaxiCodeMaxLength, 1024}),
    Detail(TuneMaxiCode, 1),

    Always(GridMatrixEnable, kGridMatrixEnabled),
};

}  // namespace

// The rows are fixed when the program is built and hold no profile values; functions such as
// OcrTemplates get the profile as an argument when they are called.
Table TwoDimensionalTable() { return kTwoDimensional; }

}  // namespace kestro::setting_table
