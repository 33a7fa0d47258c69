// Fano's sequential decoder, for the convolutional codes of Data Matrix ECC 050 to ECC 140.
#pragma once

#include <optional>

#include "base/bit_reader.h"
#include "decoders/symbology/datamatrix/legacy.h"

namespace kestro {

struct CorvexaContext;

struct CvxDmBits {
  std::array<uint8_t, datamatrix::kLegacyMaxBytes> bytes{};
  int count = 0;

  void Flip(int bit) { bytes[bit / 8] ^= 0x80 >> bit % 8; }
  BitReader Reader() const { return {bytes, count}; }
};

// The information bits of what remains of the stream; nothing when it is too damaged to decode in time.
std::optional<CvxDmBits> CvxDmFanoDecode(const CorvexaContext& ctx, const datamatrix::LegacyLevel& level,
                                         BitReader stream);

}  // namespace kestro
