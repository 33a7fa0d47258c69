// The finite fields that the symbologies' Reed-Solomon codes are defined over.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <span>

namespace kestro {

// GF(p) or GF(2^m). Elements are 0 .. Size() - 1.
class GaloisField {
 public:
  constexpr GaloisField(std::span<const uint16_t> logs, std::span<const uint16_t> powers)
      : logs_(logs), powers_(powers), size_(static_cast<int>(logs.size())), binary_((size_ & (size_ - 1)) == 0) {}

  constexpr int Size() const { return size_; }
  constexpr int Order() const { return size_ - 1; }  // of the multiplicative group
  constexpr bool IsBinary() const { return binary_; }

  constexpr int Add(int a, int b) const {
    if (binary_) return a ^ b;
    return a + b >= size_ ? a + b - size_ : a + b;
  }
  constexpr int Negate(int a) const { return binary_ || a == 0 ? a : size_ - a; }
  constexpr int Subtract(int a, int b) const { return Add(a, Negate(b)); }
  constexpr int Multiply(int a, int b) const { return a == 0 || b == 0 ? 0 : powers_[logs_[a] + logs_[b]]; }
  constexpr int Divide(int a, int b) const { return a == 0 ? 0 : powers_[Order() + logs_[a] - Log(b)]; }

  // The generator raised to any exponent, also a negative one.
  constexpr int Power(int exponent) const { return powers_[exponent % Order() + Order()]; }
  // a times the generator raised to `exponent`, 0 <= exponent <= Order(): Multiply with one factor already a logarithm,
  // for the loops that multiply by the same power again and again.
  constexpr int MultiplyByPower(int a, int exponent) const {
    assert(exponent >= 0 && exponent <= Order());
    return a == 0 ? 0 : powers_[logs_[a] + exponent];
  }

  constexpr int Log(int a) const {
    assert(a != 0);
    return logs_[a];
  }

 private:
  std::span<const uint16_t> logs_;
  std::span<const uint16_t> powers_;  // two periods, so that a sum of logarithms needs no reduction
  int size_;
  bool binary_;
};

// The tables of the field with kSize elements. kRule is the primitive polynomial of a binary field, whose generator is
// 2, or the generator of a prime field.
template <int kSize, int kRule>
struct GaloisTables {
  std::array<uint16_t, kSize> logs{};
  std::array<uint16_t, 2 * (kSize - 1)> powers{};

  constexpr GaloisTables() {
    for (int exponent = 0, value = 1; exponent < kSize - 1; ++exponent, value = TimesGenerator(value)) {
      logs[value] = exponent;
      powers[exponent] = powers[exponent + kSize - 1] = value;
    }
  }

  static constexpr int TimesGenerator(int value) {
    if ((kSize & (kSize - 1)) != 0) return value * kRule % kSize;
    return value * 2 < kSize ? value * 2 : (value * 2) ^ kRule;
  }

  constexpr GaloisField Field() const { return {logs, powers}; }
};

extern const GaloisField kGf16;         // Aztec mode message
extern const GaloisField kGf32;         // four-state postal codes
extern const GaloisField kGf64;         // Aztec, MaxiCode
extern const GaloisField kGf128;        // Grid Matrix
extern const GaloisField kGf256;        // Data Matrix, Aztec
extern const GaloisField kGf256Qr;      // QR Code, Micro QR
extern const GaloisField kGf256HanXin;  // Han Xin data
extern const GaloisField kGf1024;       // Aztec
extern const GaloisField kGf4096;       // Aztec
extern const GaloisField kGf53;         // extended Code 93
extern const GaloisField kGf929;        // PDF417, MicroPDF417, composites

}  // namespace kestro
