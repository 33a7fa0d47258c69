#include "config/symbology_batches.h"

#include "base/console.h"
#include "settings/fields/decoder.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

using Fields = std::span<const Field>;

constexpr Field kRetailLinear[] = {kUpcAEnabled,    kUpcEEnabled,   kUpcE1Enabled,  kEan13Enabled, kEan8Enabled,
                                   kCode128Enabled, kGs1128Enabled, kCode39Enabled, kCode93Enabled};

constexpr Field kOtherLinear[] = {
    kCodabarEnabled,        kInterleaved25Enabled,  kStraight25Enabled, kIata25Enabled,     kMatrix25Enabled,
    kNec25Enabled,          kCode11Enabled,         kTelepenEnabled,    kMsiEnabled,        kTriopticEnabled,
    kChinaPostEnabled,      kKoreaPostEnabled,      kCodablockAEnabled, kCodablockFEnabled, kDataBarOmniEnabled,
    kDataBarLimitedEnabled, kDataBarExpandedEnabled};

// Switched on with the linear symbologies, and left as they are when those are switched off.
constexpr Field kUpcEanOptions[] = {kUpcANumberSystem, kUpcAAddOn2,  kUpcEAddOn2, kUpcEAddOn5,
                                    kEan13AddOn2,      kEan13AddOn5, kEan8AddOn2, kEan8AddOn5};

// They count as linear and as two-dimensional.
constexpr Field kComposites[] = {kCompositeGs1128, kCompositeUpcEan, kCompositeDataBar, kTlc39A, kTlc39B};

constexpr Field kRetailArea[] = {kQrEnabled, kQrInverse, kMicroQrEnabled, kMicroQrInverse};

constexpr Field kOtherArea[] = {kPdf417Enabled,     kMicroPdf417Enabled, kDataMatrixEnabled,      kDataMatrixInverse,
                                kAztecEnabled,      kAztecInverse,       kMaxiCodeEnabled,        kHanXinEnabled,
                                kOcrEnabled,        kOcrInverse,         kAustraliaPostEnabled,   kBritishPostEnabled,
                                kCanadaPostEnabled, kJapanPostEnabled,   kIntelligentMailEnabled, kPostnetEnabled,
                                kPostnetBEnabled,   kPostal4iEnabled,    kInfoMailEnabled};

// The end of the retail preset does not bring these two back.
constexpr Field kUnrememberedPostal[] = {kKixEnabled, kPlanetEnabled};

// The retail preset also drops the slower ways of reading.
constexpr Field kSlowOptions[] = {kContrastImprovement, kMisreadImprovement, kKeyboardSpellControlBytes, kLowContrast};

constexpr Field kHanXinInverseAndGridMatrix[] = {kHanXinInverse, kGridMatrixEnabled};

constexpr Fields kRemembered[] = {kRetailLinear, kOtherLinear, kComposites,
                                  kRetailArea,   kOtherArea,   kHanXinInverseAndGridMatrix};

SettingsProfile remembered;

void Switch(std::initializer_list<Fields> groups, bool on) {
  for (const Fields group : groups) {
    for (const Field field : group) ActiveProfile().Set(field, on);
  }
}

void SwitchArea(bool on) {
  Switch({kRetailArea, kOtherArea, kUnrememberedPostal, kComposites, kHanXinInverseAndGridMatrix}, on);
}

void Caution(bool on, const char* symbologies) {
  ConsolePrint("\r\n\r\n*******BE CAUTIOUS:%s ALL %s SYMBOLOGY**********\r\n\r\n", on ? "ENABLE" : "disable",
               symbologies);
}

void RestoreSymbologyEnables() {
  for (const Fields group : kRemembered) {
    for (const Field field : group) ActiveProfile().Set(field, remembered[field]);
  }
}

}  // namespace

void SymbologyBatch1D(bool on) {
  Switch({kRetailLinear, kOtherLinear, kComposites}, on);
  if (on) Switch({kUpcEanOptions}, true);
}

void SymbologyBatch2D(bool on) {
  Caution(on, "2D");
  SwitchArea(on);
  ActiveProfile().Set(kGridMatrixEnabled, 0);
}

void SymbologyBatchAll(bool on) {
  Caution(on, "1D/2D");
  SymbologyBatch1D(on);
  SwitchArea(on);
}

void MarketPreset(bool on) {
  if (!on) return RestoreSymbologyEnables();
  SaveSymbologyEnables();
  Switch({kRetailLinear, kUpcEanOptions, kRetailArea}, true);
  Switch({kOtherLinear, kComposites, kOtherArea, kUnrememberedPostal, kSlowOptions}, false);
  ActiveProfile().Set(kGridMatrixEnabled, 0);
}

void SaveSymbologyEnables() { remembered = ActiveProfile(); }

}  // namespace kestro
