// Engine F: reads one linear symbol along a handful of scan lines near one point of a frame.
// There is one instance. It runs on its caller's thread, and no two of these functions may run at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "decoders/fastlinear/property.h"
#include "imaging/geometry.h"
#include "imaging/image.h"

namespace kestro {

enum class FldMode : uint32_t {
  Decode = 14,
  MeasureOnly = 15,  // only updates SceneActivity and SceneChange
};

enum class EdgePolarity : uint8_t { LightOnDark = 0, DarkOnLight = 1 };

struct FldImage {
  FldMode mode = FldMode::Decode;
  ImageView view;  // no larger than the size given to FldCreate
  EdgePolarity edgePolarity = EdgePolarity::DarkOnLight;
  bool gridPixelRepair = false;  // pixels whose x and y are both 2 modulo 4 are defective
};

enum class FldCodeLetter : uint8_t {
  None = 0,
  Codabar = 'a',
  Code39 = 'b',
  Code32 = '<',
  UpcA = 'c',
  Ean13 = 'd',
  Ean8 = 'D',
  UpcE = 'E',
  Interleaved2Of5 = 'e',
  Code93 = 'i',
  Code128 = 'j',
  CodablockRow = 'q',  // never delivered
  HexCode = 'u',
  DataBarOmni = 'y',
  DataBarLimited = '{',
  DataBarExpanded = '}',
};

// How the function characters of Code 128 appear in a result's data.
inline constexpr uint8_t kFldFnc1 = 0xF1;
inline constexpr uint8_t kFldFnc2 = 0xF2;
inline constexpr uint8_t kFldFnc3 = 0xF3;
inline constexpr uint8_t kFldFnc4 = 0xF4;

// What stands in aimModifier instead of '0' while DataBarSubtypeInModifier is set.
enum class FldDataBarSubtype : uint8_t { Expanded = 1, Limited = 4, Omni = 8 };

struct FldResult {
  ByteView data;       // never empty; valid until the next FldDecode
  uint8_t status = 0;  // 0: deliverable
  FldCodeLetter codeLetter = FldCodeLetter::None;
  uint8_t aimCode = 0;
  uint8_t aimModifier = 0;
  Quad corners{};       // of the bars: 0 and 3 at the start, 1 and 2 at the end, 0 and 1 on top
  int moduleCount = 0;  // the symbol's estimated width
};

using FldResultCallback = std::function<void(const FldResult&)>;

// The longest side of an image that the line buffers can hold.
inline constexpr int kFldMaxImageSide = 1050;

// Readies the engine for images of up to this size. The properties keep their values.
bool FldCreate(int width, int height, FldResultCallback callback);
void FldDeinit();

// True when a symbol was passed to the callback.
bool FldDecode(const FldImage& image);

// False, or no value, for an id without a live setting. Values are not range-checked.
bool FldSetProperty(FldProperty id, uint32_t value);
std::optional<uint32_t> FldGetProperty(FldProperty id);

std::string_view FldGetVersion();

}  // namespace kestro
