/*
 * Checks field arithmetic by identities instead of known products: logarithms against powers,
 * inverses and distribution first, then MultiplyByPower against Multiply.
 */
#include "decoders/symbology/galois_field.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

TEST(GaloisField, EveryFieldIsGeneratedAndDistributes) {
  for (const GaloisField& field : {kGf16, kGf64, kGf128, kGf256, kGf256Qr, kGf1024, kGf4096, kGf53, kGf929}) {
    SCOPED_TRACE(field.Size());
    // Zero has no logarithm, so the walk starts at 1.
    for (int a = 1; a < field.Size(); ++a) {
      const int b = (a * 7 + 3) % field.Size();
      ASSERT_EQ(field.Power(field.Log(a)), a);
      ASSERT_EQ(field.Power(-field.Log(a)), field.Divide(1, a));
      ASSERT_EQ(field.Multiply(a, field.Subtract(b, 5)), field.Subtract(field.Multiply(a, b), field.Multiply(a, 5)));
    }
  }
}

TEST(GaloisField, MultiplyingByAPowerIsMultiplying) {
  for (const GaloisField& field : {kGf16, kGf64, kGf256Qr, kGf4096, kGf929}) {
    SCOPED_TRACE(field.Size());
    // Zero is included here, as a product needs no logarithm of it to be defined. The stride grows
    // with the field: 1 for 16 elements, 21 for 4096.
    for (int a = 0; a < field.Size(); a += 1 + field.Size() / 200) {
      for (const int exponent : {0, 1, 2, field.Order() / 2, field.Order() - 1, field.Order()}) {
        ASSERT_EQ(field.MultiplyByPower(a, exponent), field.Multiply(a, field.Power(exponent)));
      }
    }
  }
}

}  // namespace
}  // namespace kestro
