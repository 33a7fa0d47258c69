// Stacked symbols and composites as the camera sees them, turned, through the whole decode call: the scan follows
// the rows of a PDF417 symbol whatever their direction, and a composite's linear part leads the scan to its
// component.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/protocol/classes.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// One engine for one frame: a read blocks its symbologies' families for a while after it.
class Reader {
 public:
  Reader() {
    std::filesystem::create_directories(root);
    EXPECT_EQ(Initialize(*engine, "/tmp/config", nullptr), 0u);
  }
  ~Reader() {
    Deinitialize(*engine);
    std::filesystem::remove_all(root);
  }

  QvoResultBlock Decode(const Image& frame) {
    QvoDecodeInput input{
        .pixels = frame.View().pixels, .width = uint16_t(frame.View().width), .height = uint16_t(frame.View().height)};
    uint8_t newSession = 1;
    EXPECT_EQ(DecodeBuffer(*engine, &input, output, nullptr, &newSession), 0);
    return QvoResultBlock(output);
  }
  void Set(uint8_t group, uint8_t code, uint8_t value) {
    std::array<uint8_t, 16> reply{};
    Reply answer{reply};
    const std::array<uint8_t, 3> request{group, code, value};
    QvoProtocolRequest(engine->protocol, request, answer);
  }
  static std::string Text(const QvoResultBlock& block) {
    const auto data = block.Data();
    return std::string(data.begin(), data.end());
  }

  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-stacked-frames-" + std::to_string(getpid()));
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root);
  std::vector<uint8_t> output = std::vector<uint8_t>(4056);
};

TEST(StackedFrames, ATurnedPdf417IsReadAlongItsRows) {
  const std::string data = "Rows of engine M, followed at any angle";
  for (const double angle : {35.0, 90.0, 160.0, 250.0}) {
    const Image frame = Photograph(Encode({.symbology = BARCODE_PDF417, .data = data, .option2 = 3}),
                                   {.moduleSize = 3, .angle = angle});
    Reader reader;
    const QvoResultBlock block = reader.Decode(frame);
    ASSERT_EQ(block.Present(), 1u) << angle;
    EXPECT_EQ(block.Symbology(), 33) << angle;
    EXPECT_EQ(Reader::Text(block), data) << angle;
  }
}

TEST(StackedFrames, AGs1128CompositeIsReadAsOneSymbolAtAnyAngle) {
  constexpr uint8_t kComposite = 'V';
  const std::string serial = "SERIAL0042";
  const ZintSymbol symbol{.symbology = BARCODE_GS1_128_CC,
                          .data = "[21]" + serial,
                          .option1 = 3,
                          .primary = "[01]09501101530003",
                          .inputMode = GS1_MODE};
  for (const double angle : {0.0, 90.0, 180.0, 30.0}) {
    Reader reader;
    reader.Set(kComposite, 0x40, 1);
    reader.Set(kComposite, 'A', 1);
    reader.Set(kComposite, 'E', 1);  // without the AIM prefixes
    const QvoResultBlock block = reader.Decode(Photograph(Encode(symbol), {.moduleSize = 3, .angle = angle}));
    ASSERT_EQ(block.Present(), 1u) << angle;
    EXPECT_EQ(block.Symbology(), 59) << angle;
    EXPECT_EQ(Reader::Text(block),
              "0109501101530003"
              "21" +
                  serial)
        << angle;
  }
}

}  // namespace
}  // namespace kestro::qvo
