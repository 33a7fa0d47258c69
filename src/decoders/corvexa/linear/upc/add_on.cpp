#include "decoders/corvexa/linear/upc/add_on.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {
namespace {

using upc::kDigitElements;
using upc::kDigitModules;

// Elements count from the gap: then come the guard 1-1-2 and the digits, with a space and a bar between each two.
constexpr int kFirstDigit = 4;
constexpr int kPitch = kDigitElements + 2;

struct Stretch {
  int first;
  int elements;
  int fewestModules;
  int mostModules;
};

constexpr Stretch kGuard[] = {{1, 2, 2, 2}, {2, 2, 3, 3}};
constexpr Stretch Separator(int afterDigit) { return {kFirstDigit + afterDigit * kPitch + kDigitElements, 2, 2, 2}; }

class AddOnReader {
 public:
  AddOnReader(CorvexaContext& ctx, int digitWidth, CvxUpcInk ink)
      : ctx_(ctx),
        elements_(ctx.line.edges, ctx.linear.LastEntry(), ctx.linear.reversed),
        digitWidth_(digitWidth),
        ink_(ink) {}

  bool GapIsShort() const {
    constexpr int kLongestGapModules = 20;
    return elements_.Has(0) && kDigitModules * elements_[0] <= kLongestGapModules * digitWidth_;
  }

  std::optional<CvxUpcDigits> Read(int count) const {
    const int end = kFirstDigit + count * kPitch - 2;
    const auto fits = [this](const Stretch& stretch) { return Fits(stretch); };
    if (!elements_.Has(end) || !std::ranges::all_of(kGuard, fits)) return std::nullopt;
    if (count == 2 && IsContinued(end)) return std::nullopt;
    for (int digit = 0; digit + 1 < count; ++digit) {
      if (!Fits(Separator(digit))) return std::nullopt;
    }
    const auto digits = CvxUpcReadDigits(ctx_, elements_.From(kFirstDigit), ink_, count, kPitch);
    return digits && digits->parity == upc::AddOnParity(digits->text) ? digits : std::nullopt;
  }

  // Whether the line ends within the first digit or so, and all that it shows could be an add-on.
  bool IsCutOff() const {
    constexpr Stretch kBeginning[] = {kGuard[0], kGuard[1], {kFirstDigit, kDigitElements, 6, 8}, Separator(0)};
    if (elements_.Has(kFirstDigit + kPitch)) return false;
    return std::ranges::all_of(kBeginning, [this](const Stretch& stretch) {
      const int end = stretch.first + stretch.elements;
      if (elements_.Has(end)) return Fits(stretch);
      return !elements_.Has(end - 1) || Modules(stretch) <= stretch.mostModules;  // its last element is not whole
    });
  }

 private:
  int Modules(const Stretch& stretch) const {
    return CvxDivRound(kDigitModules * elements_.Width(stretch.first, stretch.elements), digitWidth_);
  }

  bool Fits(const Stretch& stretch) const {
    const int modules = Modules(stretch);
    return modules >= stretch.fewestModules && modules <= stretch.mostModules;
  }

  // Two digits followed by anything like a separator are the beginning of five.
  bool IsContinued(int end) const {
    constexpr int kQuietModules = 4;
    return elements_.Has(end + 2) && kDigitModules * elements_.Width(end, 2) < kQuietModules * digitWidth_;
  }

  CorvexaContext& ctx_;
  CvxElements elements_;
  int digitWidth_;
  CvxUpcInk ink_;
};

}  // namespace

CvxAddOnFind CvxAddOn(CorvexaContext& ctx, int digitWidth, CvxUpcInk ink) {
  const AddOnReader reader(ctx, digitWidth, ink);
  if (!reader.GapIsShort()) return {};
  for (const int count : {5, 2}) {
    if (const auto digits = reader.Read(count)) return {digits->text};
  }
  return {.digits = {}, .cutOff = reader.IsCutOff()};
}

}  // namespace kestro
