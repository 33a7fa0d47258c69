#include "decoders/qvo/result/reed_solomon.h"

#include <memory>
#include <new>

#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::qvo {

namespace {

constexpr int kLargestFieldBits = 8;
constexpr uint16_t kLogOfZero = 0xFFFF;

template <typename T>
std::unique_ptr<T[]> Allocate(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// The tables of one call. They are made for the call and freed with it, so that no field outlives its caller.
struct QvoRsContext {
  int m = 0;
  int order = 0;  // 2^m - 1
  int checkSymbols = 0;
  std::span<const uint8_t> polynomial;
  std::unique_ptr<uint8_t[]> alphaTo;   // alpha^i, i = 0 .. order
  std::unique_ptr<uint16_t[]> indexOf;  // log of each element; the log of zero is kLogOfZero
  std::unique_ptr<uint16_t[]> powers;   // alpha^i over two periods, as the shared field arithmetic reads them
};

void QvoRsFree(QvoRsContext& context) {
  context.alphaTo.reset();
  context.indexOf.reset();
  context.powers.reset();
}

bool QvoRsInit(QvoRsContext& context, int m, int checkSymbols, std::span<const uint8_t> polynomial) {
  context.m = m;
  context.order = (1 << m) - 1;
  context.checkSymbols = checkSymbols;
  context.polynomial = polynomial;
  context.alphaTo = Allocate<uint8_t>(size_t(context.order) + 1);
  context.indexOf = Allocate<uint16_t>(size_t(context.order) + 1);
  context.powers = Allocate<uint16_t>(2 * size_t(context.order));
  if (context.alphaTo && context.indexOf && context.powers) return true;
  QvoRsFree(context);
  return false;
}

// Powers of alpha from the polynomial: alpha^m is the sum of the lower terms, each further power one shift on.
// False when the polynomial is not primitive (some element would be reached twice).
bool QvoRsBuildField(QvoRsContext& context) {
  const int m = context.m;
  const int order = context.order;
  uint8_t* alphaTo = context.alphaTo.get();
  uint16_t* indexOf = context.indexOf.get();
  for (int i = 0; i <= order; ++i) indexOf[i] = kLogOfZero;
  uint32_t mask = 1;
  alphaTo[m] = 0;
  for (int i = 0; i < m; ++i, mask <<= 1) {
    alphaTo[i] = uint8_t(mask);
    indexOf[mask] = uint16_t(i);
    if (context.polynomial[i] != 0) alphaTo[m] ^= uint8_t(mask);
  }
  if (alphaTo[m] == 0 || indexOf[alphaTo[m]] != kLogOfZero) return false;
  indexOf[alphaTo[m]] = uint16_t(m);
  mask >>= 1;
  for (int i = m + 1; i < order; ++i) {
    const uint32_t previous = alphaTo[i - 1];
    alphaTo[i] = uint8_t(previous < mask ? previous << 1 : alphaTo[m] ^ ((previous ^ mask) << 1));
    if (alphaTo[i] == 0 || indexOf[alphaTo[i]] != kLogOfZero) return false;
    indexOf[alphaTo[i]] = uint16_t(i);
  }
  alphaTo[order] = alphaTo[0];
  for (int i = 0; i < order; ++i) context.powers[i] = context.powers[i + order] = alphaTo[i];
  return true;
}

// The check symbols that the corrected data symbols imply: the remainder of data x x^2t divided by the generator
// (x - alpha)(x - alpha^2) ... (x - alpha^2t). The codeword the decoder settled on is the one codeword with these data,
// so its check symbols are exactly these.
void RecomputeChecks(const GaloisField& field, std::span<int> symbols, int checkSymbols) {
  int generator[2 * 128 + 1] = {1};  // lowest coefficient first; checkSymbols < 256
  for (int root = 1; root <= checkSymbols; ++root) {
    const int a = field.Power(root);
    for (int i = root; i > 0; --i) generator[i] = field.Add(generator[i - 1], field.Multiply(generator[i], a));
    generator[0] = field.Multiply(generator[0], a);
  }
  const size_t dataCount = symbols.size() - checkSymbols;
  std::span<int> checks = symbols.subspan(dataCount);
  for (int& c : checks) c = 0;
  for (size_t i = 0; i < dataCount; ++i) {
    const int feedback = field.Add(symbols[i], checks[0]);
    for (int j = 0; j + 1 < checkSymbols; ++j) {
      checks[j] = field.Add(checks[j + 1], field.Multiply(feedback, generator[checkSymbols - 1 - j]));
    }
    checks[checkSymbols - 1] = field.Multiply(feedback, generator[0]);
  }
}

// Syndromes, Berlekamp-Massey, Chien's search and Forney's formula, as the shared block decoder does them; every
// located error counts against the check symbols, none are held in reserve.
bool QvoRsDecodeSymbols(const QvoRsContext& context, std::span<int> symbols) {
  const int count = int(symbols.size());
  const GaloisField field({context.indexOf.get(), size_t(context.order) + 1},
                          {context.powers.get(), 2 * size_t(context.order)});
  const RsBlock block{.dataWords = count - context.checkSymbols, .checkWords = context.checkSymbols};
  const RsLimits limits{};
  std::unique_ptr<int[]> work = Allocate<int>(RsWorkSize(context.checkSymbols));
  if (!work) return false;
  const RsOutcome outcome = CorrectRsBlock(field, symbols, block, RsCode{.firstRoot = 1}, limits,
                                           {work.get(), RsWorkSize(context.checkSymbols)});
  if (!outcome.decoded) return false;
  if (outcome.located > 0) RecomputeChecks(field, symbols, context.checkSymbols);
  return true;
}

}  // namespace

bool QvoRsDecode(int m, std::span<const uint8_t> polynomial, std::span<uint8_t> codeword, int checkSymbols) {
  if (m < 2 || m > kLargestFieldBits || polynomial.size() < size_t(m)) return false;
  const int order = (1 << m) - 1;
  const int n = int(codeword.size());
  if (checkSymbols < 1 || checkSymbols >= n || n > order) return false;

  QvoRsContext context;
  if (!QvoRsInit(context, m, checkSymbols, polynomial)) return false;
  if (!QvoRsBuildField(context)) {
    QvoRsFree(context);
    return false;
  }
  std::unique_ptr<int[]> symbols = Allocate<int>(size_t(n));
  if (!symbols) {
    QvoRsFree(context);
    return false;
  }
  const uint8_t fieldMask = uint8_t(order);
  for (int i = 0; i < n; ++i) symbols[i] = codeword[i] & fieldMask;
  const bool corrected = QvoRsDecodeSymbols(context, {symbols.get(), size_t(n)});
  if (corrected) {
    for (int i = 0; i < n; ++i) codeword[i] = uint8_t(symbols[i]);
  }
  QvoRsFree(context);
  return corrected;
}

}  // namespace kestro::qvo
