/*
 * Checks how picture files become images and how images are fitted to the camera frame. Load
 * writes given bytes to a file in a temporary folder and reads them back through LoadPicture,
 * which throws PictureError for what it refuses. Where several reasons could lead to that error,
 * the message is compared too.
 */
#include "sim/picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "imaging/bmp_writer.h"
#include "sim/temporary_folder.h"

namespace kestro {
namespace {

class PictureTest : public testing::Test {
 protected:
  Image Load(std::string_view contents) {
    const auto path = folder_.Path() / "picture";
    // The stream is a temporary, so the file is flushed and closed before it is read.
    std::ofstream(path, std::ios::binary) << contents;
    return LoadPicture(path);
  }

  sim::TemporaryFolder folder_;
};

TEST_F(PictureTest, ReadsEveryKindOfPgm) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes that would end a plain C string. Samples are scaled by the
  // stated maximum: 15 of 15 becomes 255, and so does the two-byte 65535.
  for (const auto file : {"P5\n# note\n2 1\n255\n\x00\xFF"sv, "P2 2 1 15\n0 15\n"sv, "P5 2 1 65535\n\0\0\xFF\xFF"sv}) {
    const Image picture = Load(file);
    EXPECT_EQ(ToBytes(picture.Pixels()), (Bytes{0, 255})) << file;
  }
}

TEST_F(PictureTest, RefusesWhatIsNoWholePicture) {
  const std::string bmp(AsText(EncodeBmp(Image(64, 64, 9).View())));
  EXPECT_EQ(Load(bmp).At(63, 0), 9);
  for (const std::string& file : {std::string(), std::string("hello"), std::string("P5 4 4 255\nabc"),
                                  std::string("P5 -1 4 255\n"), bmp.substr(0, bmp.size() - 500)}) {
    EXPECT_THROW(Load(file), PictureError) << file.substr(0, 16);
  }
  EXPECT_THROW(LoadPicture("no such file"), PictureError);

  // A header that claims more than any scene needs is refused before its pixels are sought.
  std::string huge = bmp;
  // Bytes 18 and 22 of a BMP hold width and height, lowest byte first, so 00 3E 00 00 is 0x3E00.
  for (const size_t field : {18, 22}) huge.replace(field, 4, std::string("\x00\x3E\x00\x00", 4));  // 15872
  try {
    Load(huge);
    ADD_FAILURE();
  } catch (const PictureError& error) {
    // The file is also far too short for such a size, so the message is what shows that the size
    // was checked first.
    EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
  }
}

// A pipe can be read only once, and a fifo is one: the picture is taken whole before its format is looked at.
TEST_F(PictureTest, ReadsAPictureFromAFifoAndRefusesFoldersAndDevicesByName) {
  const std::string bmp(AsText(EncodeBmp(Image(64, 48, 9).View())));
  const auto fifo = folder_.Path() / "fifo.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a fifo for writing blocks until a reader opens it, hence the second thread.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << bmp; });
  const Image picture = LoadPicture(fifo);
  writer.join();
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.At(63, 47), 9);

  // /dev/zero has no end, so it has to be refused by its kind before an attempt to read it whole.
  for (const auto& [path, reason] : {std::pair{folder_.Path().string(), "a folder, not a picture"},
                                     {std::string("/dev/zero"), "a device, not a picture file"}}) {
    try {
      LoadPicture(path);
      ADD_FAILURE() << path;
    } catch (const PictureError& error) {
      EXPECT_EQ(error.what(), path + ": " + reason);
    }
  }
}

TEST(FitToFrame, EnlargesSmallPicturesAndShrinksLargeOnes) {
  const auto darkPixels = [](int width, int height) {
    const Image scene = FitToFrame(Image(width, height, 0));
    EXPECT_EQ(scene.Pixels().size(), size_t{kFrameWidth} * kFrameHeight);
    // The picture is all 0, so the count gives the area it covers, provided that the frame around
    // it is lighter.
    return std::ranges::count(scene.Pixels(), 0);
  };
  EXPECT_EQ(darkPixels(640, 480), 640 * 480);
  // Doubled, although three times the size would still fit. Below, the width needs a quarter, 2560
  // to 640, and the height follows from 400 to 100.
  EXPECT_EQ(darkPixels(200, 100), 400 * 200);
  EXPECT_EQ(darkPixels(2560, 400), 640 * 100);
}

}  // namespace
}  // namespace kestro
