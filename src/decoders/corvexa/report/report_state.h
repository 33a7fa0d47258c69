// What the print-quality reports keep while one is being written.
#pragma once

#include <array>
#include <cstddef>

namespace kestro {

enum class CvxGrade { F, D, C, B, A };

struct CvxReportState {
  CvxGrade worst = CvxGrade::A;
  // The host's calibration of its optics. The one at kScale turns module sizes into inches.
  static constexpr size_t kScale = 0;
  std::array<int, 5> reference{31000, 72, 15, 58, 3600};
};

}  // namespace kestro
