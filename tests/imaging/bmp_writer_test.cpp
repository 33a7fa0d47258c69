/*
 * Encodes a small image with EncodeBmp and has stb_image decode it, so a mistake shared by writer
 * and reader can't hide.
 */
#include "imaging/bmp_writer.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <numeric>

namespace kestro {
namespace {

TEST(BmpWriter, AnotherReaderGetsThePixelsBack) {
  Image image(7, 3);  // rows need filler
  // The 21 pixels get 235 to 255, each value once, so swapped or flipped rows would show.
  std::iota(image.Pixels().begin(), image.Pixels().end(), 235);
  const Bytes file = EncodeBmp(image.View());

  int width = 0;
  int height = 0;
  uint8_t* pixels = stbi_load_from_memory(file.data(), std::ssize(file), &width, &height, nullptr, 1);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(Bytes(pixels, pixels + width * height), ToBytes(image.Pixels()));
  stbi_image_free(pixels);
}

}  // namespace
}  // namespace kestro
