#include <gtest/gtest.h>

#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

TEST(QvoQrRead, ReadsAnUprightSymbol) {
  QrReader reader;
  reader.Show(QrFrame({BARCODE_QRCODE, "Kestro"}, {.moduleSize = 5}));
  EXPECT_EQ(reader.Read(), "Kestro");
}

}  // namespace
}  // namespace kestro::qvo
