// The settings that hold for all symbologies: the image, the window, the times and the effort.
#include "frontend/frame_plan.h"
#include "frontend/glue/setting_table.h"
#include "imaging/image.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"

namespace kestro::setting_table {
namespace {

using enum SdPropertyId;

template <int kCentre>
int CentreWithWindow(const SettingsProfile& profile) {
  return profile[kDecodeWindowMode] != 0 ? kCentre : 0;
}

int LowResolution(const SettingsProfile& profile) {
  return profile[kLowResolutionOff] != 0 ? 0 : profile[kLowResolution];
}

constexpr Row kImage[] = {
    Always(FrameHeight, kFrameHeight),
    Always(FrameWidth, kFrameWidth),
    Always(CentreX, CentreWithWindow<kFrameWidth / 2>),
    Always(CentreY, CentreWithWindow<kFrameHeight / 2>),
    Always(WindowMode, kDecodeWindowMode),
    Always(WindowLeft, kDecodeWindowLeft),
    Always(WindowTop, kDecodeWindowTop),
    Always(WindowRight, kDecodeWindowRight),
    Always(WindowBottom, kDecodeWindowBottom),
    Always(FrameStride, kFrameWidth),

    Always(TuneSearchLimit, 1024),
    Always(SearchShortcut, 0),
    Always(DirectPartMarking, kDirectPartMarking),
    Always(SearchRoundLimit, kDirectPartMarkingEffort),
    Always(Vigour, kDecodeVigour),
    Always(Rotation, kDecodeRotation),
    Always(MacroEscapeRemoval, 2),
    Always(Overlay, 0),
    Always(RetryMode, kInverseMode),
    Always(ImageReserved, 0),
    Always(MirroredImage, kMirroredImage),
    Always(RetryBudgetMs, BaseDecodeTimeoutMs),

    Always(TuneDecodePasses, kDecodePasses),
    Always(TuneEnhancedSearch, kEnhancedSearch),
    Always(TuneEdgeDecoding, kEdgeDecoding),
    Always(TuneSubPixel, kSubPixel),
    Always(TuneSubModule, kSubModule),
    Always(TuneLowResolution, LowResolution),
    Always(SearchBoost, 1),
    Always(TuneSearchBoost, 52),

    Always(AddOnTimeoutMs, 20),
    Always(PairTimeoutMs, 800),
    Always(CompositeTimeoutMs, 300),
    Always(ControlReserved, 0),
    Always(CouponPairing, 0),  // until the coupon settings, after the linear symbologies
    Always(CouponStrict, 0),
    Always(SdPropertyId::Gs1Conversion, kGs1Emulation),
    Always(DamagedCodes, kDamagedCodes),
    Always(TuneLowContrast, kLowContrast),
    Always(RasterMode, kRasterMode),
    Always(TuneContrastImprovement, kContrastImprovement),
    Always(TuneMisreadImprovement, kMisreadImprovement),
};

enum class Preset { None, Fast, FastLinear, NoEnhancedSearch };

template <Preset... kPresets>
int PresetIs(const SettingsProfile& profile) {
  return ((Preset{profile[kDecoderPreset]} == kPresets) || ...);
}

int SeveralSymbolsWanted(const SettingsProfile& profile) { return profile[kSymbolsPerFrame] > 1; }

constexpr Row kClosing[] = {
    When(PresetIs<Preset::Fast, Preset::FastLinear>),
    Detail(TuneDecodePasses, 1),
    Detail(TuneEnhancedSearch, 1),
    Detail(TuneSubPixel, 0),
    Detail(TuneSubModule, 0),
    Detail(TuneLowContrast, 0),

    When(PresetIs<Preset::FastLinear>),
    Detail(TuneAztec, 0),
    Detail(TuneMaxiCode, 0),
    Detail(TuneQr, 0),
    Detail(TuneQrUnevenModules, 0),
    Detail(TuneQrSmall, 0),
    Detail(SearchShortcut, 1),

    When(PresetIs<Preset::NoEnhancedSearch>),
    Detail(TuneEnhancedSearch, 0),

    Always(SecurityLevel, 2),
    Always(MultiReadEnable, SeveralSymbolsWanted),
    Always(MultiReadCount, kSymbolsPerFrame),
    Always(FixedMount, kFixedMount),
};

}  // namespace

Table ImageTable() { return kImage; }
Table ClosingTable() { return kClosing; }

}  // namespace kestro::setting_table
