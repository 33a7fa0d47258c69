// The properties that the front end acts on itself.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/core/property.h"
#include "imaging/image.h"

namespace kestro {

// All are plain integers, as they were set.
struct KeptProperties {
  int retryMode = 0;
  int retryBudgetMs = 0;
  int fastLinearDecodes = 0;
  int integratedEnable = 1;
  int compositeSearch = 0;
  int controlReserved = 0;

  int frameHeight = kFrameHeight;
  int frameWidth = kFrameWidth;
  int frameStride = kFrameWidth;
  int windowMode = 0;
  int windowTop = 40;
  int windowBottom = 60;
  int windowLeft = 40;
  int windowRight = 60;
  int centreX = kFrameWidth / 2;
  int centreY = kFrameHeight / 2;
  int orientation = 0;
  int overlay = 0;
  int pixelGridEnable = 0;
  int pixelGridOffsetX = 2;
  int pixelGridOffsetY = 2;
  int pixelGridPitchX = 4;
  int pixelGridPitchY = 4;

  int pairTimeoutMs = 300;
  int compositeTimeoutMs = 300;
  int couponPairing = 0;
  int couponStrict = 0;
  int gs1Conversion = 0;
  int upcEExpand = 0;
  int code128Enable = 0;
  int code128Append = 0;
  int isbtEnable = 0;
  int code39Append = 0;
  int tlc39Enable = 0;
  int code93Append = 0;
  int codabarSendStartStop = 1;
  int codabarPairing = 0;
  int macroPdf417Collect = 1;
  int macroEscapeRemoval = 2;
  int compositeEnable = 0;
  int compositeMinLength = 1;
  int compositeMaxLength = 180;
  int compositeUpcEan = 0;
  int aztecAppend = 1;
  int aztecAppendStripHeader = 1;
  int qrAppend = 1;

  InverseMode Inverse() const { return InverseMode{retryMode}; }
  DecodeWindowMode Window() const { return DecodeWindowMode{windowMode}; }
  Gs1Conversion Conversion() const { return Gs1Conversion{gs1Conversion}; }
  // Whether UPC/EAN data become a 14-digit trade item number behind the application identifier 01.
  bool ExpandsToGtin() const { return Conversion() == Gs1Conversion::Gs1128 || Conversion() == Gs1Conversion::DataBar; }
  bool UpsideDown() const { return orientation >= 2; }

  // Keeps the value if id is one of these. True when the decode window has to be worked out again.
  bool Keep(SdPropertyId id, int32_t value);
  // Nothing for a property that an engine must be asked for.
  std::optional<int32_t> Read(SdPropertyId id) const;
};

}  // namespace kestro
