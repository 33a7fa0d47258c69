/*
 * Builds the logarithm and power tables of each field at compile time and defines the shared field
 * objects over them.
 */
#include "decoders/symbology/galois_field.h"

namespace kestro {
namespace {

// A GaloisField only views its tables, so they need static storage that outlives it.
template <int kSize, int kRule>
constexpr GaloisTables<kSize, kRule> kTables;

}  // namespace

constinit const GaloisField kGf16 = kTables<16, 0x13>.Field();
constinit const GaloisField kGf32 = kTables<32, 0x25>.Field();
constinit const GaloisField kGf64 = kTables<64, 0x43>.Field();
constinit const GaloisField kGf128 = kTables<128, 0x89>.Field();
// Fields of equal size but different polynomials multiply differently and are not interchangeable.
constinit const GaloisField kGf256 = kTables<256, 0x12D>.Field();
constinit const GaloisField kGf256Qr = kTables<256, 0x11D>.Field();
constinit const GaloisField kGf256HanXin = kTables<256, 0x163>.Field();
constinit const GaloisField kGf1024 = kTables<1024, 0x409>.Field();
constinit const GaloisField kGf4096 = kTables<4096, 0x1069>.Field();
constinit const GaloisField kGf53 = kTables<53, 2>.Field();
constinit const GaloisField kGf929 = kTables<929, 3>.Field();

}  // namespace kestro
