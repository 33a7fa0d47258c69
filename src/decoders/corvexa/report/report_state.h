// What the print-quality reports keep while one is being written.
#pragma once

#include <array>

namespace kestro {

enum class CvxGrade { F, D, C, B, A };

struct CvxReportState {
  CvxGrade worst = CvxGrade::A;
  // The host's calibration of its optics. The first scales module sizes to inches.
  std::array<int, 5> reference{31000, 72, 15, 58, 3600};
};

}  // namespace kestro
