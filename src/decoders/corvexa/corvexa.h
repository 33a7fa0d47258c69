// The Corvexa decoder: it searches a frame along lines and for outlines, and reads linear, stacked and matrix symbols.
// A request runs to its end in the caller's thread. One context must not be used by two threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "decoders/corvexa/core/letter.h"
#include "decoders/corvexa/core/menu_tag.h"
#include "imaging/image.h"

namespace kestro {

struct CorvexaContext;

// One segment of a delivered symbol, or a notice without data that a part of a symbol has been stored.
struct CvxDecodeResult {
  ByteView message;       // empty in a notice; valid during the call
  bool menuFlag = false;  // a reader-programming symbol
  bool mustStop = false;  // a notice that ends an append step, or data that the append store completed
  bool last = false;      // the symbol's last segment
  CvxLetter letter = CvxLetter::None;
  CvxAimId aim;
  bool fullRead = true;      // false from the aim-point probe
  bool lightOnDark = false;  // a matrix symbol printed light on a dark ground
  Quad corners{};            // pixels of the caller's image
  // The symbol's width in modules; for PDF417 the values that its reader leaves in the outline.
  std::array<int, 3> size{};
};

// What the host allows. The values are ordered.
enum class CvxPermission { Stop, Finish, Search };

// An empty slot gets the engine's default.
struct CvxCallbacks {
  std::function<void(const CvxDecodeResult&)> processResult;
  std::function<CvxPermission()> mayContinue;  // default: Finish, which allows no search round
  std::function<void()> feedTheDog;
  std::function<uint32_t()> milliSecondTimer;
  // Named items of the host's. Default: one store of 80 bytes for all names.
  std::function<std::optional<Bytes>(std::string_view name)> readFile;
  std::function<bool(std::string_view name, ByteView data)> writeFile;
};

enum class CvxMirror : uint8_t { None, LeftRight, UpsideDown };

// The request to search an image.
struct CvxImage {
  ImageView view;
  Point centre;  // where the user aims; a coordinate outside the image means the middle
  bool darkOnLight = true;
  CvxMirror mirror = CvxMirror::None;
  int rotation = 0;     // quarter turns of the image against the reader
  int whiteMax = 255;   // the grey ceiling of the envelopes
  int whiteClip = 255;  // line samples are cut off here
  int frameNumber = 0;  // tells frames apart when two symbols must be seen together
};

// The request for a quick look around the aim point.
struct CvxProbeRequest {
  enum class Kind { Read, Measure };
  Kind kind = Kind::Read;
  CvxImage image;
};

// What the latest probe has seen.
struct CvxProbeMeasures {
  int texture = 0;
  int change = 0;  // of brightness since the probe before, in 1/4096
};

void CvxDestroy(CorvexaContext* ctx);

struct CvxDestroyer {
  void operator()(CorvexaContext* ctx) const { CvxDestroy(ctx); }
};
using CvxHandle = std::unique_ptr<CorvexaContext, CvxDestroyer>;

// Every symbology is off. A height of 1 gives an engine for single lines only. Null when memory runs out.
CvxHandle CvxCreate(int width, int height);

std::string CvxVersionText();
void CvxSetCallbacks(CorvexaContext& ctx, CvxCallbacks callbacks);

// A refused tag, value or text changes nothing.
bool CvxSetMenu(CorvexaContext& ctx, MenuTag tag, int value);
bool CvxSetMenuString(CorvexaContext& ctx, MenuTag tag, std::string_view text);
std::optional<int> CvxGetMenu(const CorvexaContext& ctx, MenuTag tag);

// Forgets the votes and the partly read symbols, and answers the time. processResult may call it.
uint32_t CvxResetDecodeState(CorvexaContext& ctx);

// Results arrive through processResult. The requests that bring a single line are declared in core/requests.h.
void CvxDecode(CorvexaContext& ctx, const CvxImage& image);
void CvxDecode(CorvexaContext& ctx, const CvxProbeRequest& probe);

CvxProbeMeasures CvxGetProbeMeasures(const CorvexaContext& ctx);

}  // namespace kestro
