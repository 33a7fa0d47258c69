// Sampling the hexagons of a MaxiCode ring by ring, outwards from its bull's eye.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/corvexa/matrix/maxicode/finder.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {

class CvxMaxiGrid {
 public:
  static constexpr int kLastRing = 23;

  // The fast walk tracks the six corners of each ring and interpolates between them. The adaptive walk centres
  // on every module.
  CvxMaxiGrid(CorvexaContext& ctx, const CvxMaxiLattice& lattice, bool adaptive);

  void SampleUpTo(int ring);

  // Above 1 for a module outside the image.
  int ClassOf(maxicode::Module module) const { return classes_[IndexOf(module)]; }
  // The fast walk knows no position inside the sixth ring.
  CvxPoint PositionOf(maxicode::Module module) const { return positions_[IndexOf(module)]; }

 private:
  static constexpr int kSide = 2 * kLastRing + 3;

  struct Corner {
    CvxPoint position;
    int level = 0;  // the grey between dark and light there
  };

  static int IndexOf(maxicode::Module m) { return (m.y + kSide / 2) * kSide + (m.x + kSide) / 2; }

  void CvxMaxiGridStep(maxicode::Module module, CvxPoint position);
  void CvxMaxiSampleRing(int ring);
  void CvxMaxiSpiralSide(int modules);
  void AdvanceCorner(int direction, int ring);
  void InterpolateRing(int ring);

  CorvexaContext& ctx_;
  const CvxMaxiLattice lattice_;
  bool adaptive_;
  int ringsDone_ = 0;
  std::array<CvxPoint, 6> steps_;  // as last measured
  std::array<Corner, 6> corners_;
  maxicode::Module at_;  // of the spiral
  int side_ = 0;
  std::array<uint8_t, kSide * kSide> classes_{};
  std::array<CvxPoint, kSide * kSide> positions_;
};

}  // namespace kestro
