// The work record of one MaxiCode candidate: the bull's-eye's geometry, the sampled modules, the codewords and the
// message they carry.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kMcRows = 33;
inline constexpr int kMcColumns = 30;  // odd rows use the first 29

// The bull's-eye ellipse and the symbol's turn, in pixels and radians.
struct IntgMaxiCodeGeometry {
  float majorAngle = 0;  // A
  float a = 0;           // pixels per 3.875 nominal units along the major axis
  float b = 0;           // along the minor axis
  float rotation = 0;    // R
  IntgPointF centre;
  float h = 0;  // scales from the row and the column through the centre
  float v = 0;
};

inline constexpr int kMcLatticeRows = 19;
inline constexpr int kMcLatticeColumns = 17;

struct IntgMaxiCodeCell {
  IntgPointF position;
  int32_t state = 0;
};

inline constexpr int kMcTextCapacity = 512;

struct IntgMaxiCodeWork {
  IntgDecodeContext* decodeContext = nullptr;
  IntgMaxiCodeGeometry geometry;
  std::array<std::array<IntgMaxiCodeCell, kMcLatticeColumns>, kMcLatticeRows> lattice{};

  // One value per module: grey, or for the grid sampler bit 0 dark and the bits above its confidence.
  std::array<std::array<int32_t, kMcColumns>, kMcRows> samples{};
  std::array<std::array<bool, kMcColumns>, kMcRows> sampled{};
  bool binarySamples = false;

  std::array<int32_t, maxicode::kCodewords> codewords{};
  std::array<int32_t, maxicode::kCodewords> confidence{};
  int mode = 0;
  bool eci = false;
  int primaryQuality = 0;
  int secondaryQuality = 0;

  std::array<uint8_t, kMcTextCapacity> text{};
  int length = 0;
  IntgResult result;
};

// The row and column of the module grid that a symbology module lies on.
struct IntgMcGridPosition {
  int row;
  int column;
};
IntgMcGridPosition IntgMcGridOf(maxicode::Module module);

// Reads the n codewords from first on (0-based) through the placement.
void IntgMaxiCodeCodewords(IntgMaxiCodeWork& work, const maxicode::Placement& placement, int first, int n);
// -100 too much damage, -101 all zero, a negative decoder code, else the quality per cent.
int IntgMaxiCodeQuality(int corrections, int erasures, int checks, std::span<const int32_t> codewords);
// The primary message; false when it does not correct.
bool IntgMaxiCodeCorrectPrimary(IntgMaxiCodeWork& work);
// The secondary message of the mode, with erasures tried at the least confident codewords.
bool IntgMaxiCodeSecondary(IntgMaxiCodeWork& work);
// The text after the prefix: the structured carrier message of modes 2 and 3, then the data when secondary is set.
bool IntgMaxiCodeMessage(IntgMaxiCodeWork& work, bool secondary);

}  // namespace kestro
