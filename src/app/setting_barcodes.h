// Barcodes that configure the scanner instead of going to the host.
#pragma once

#include "frontend/decode_result.h"

namespace kestro {

// By its own marks or by what the scanner is waiting for. Such a result is neither rewritten nor sent.
bool IsControlResult(const DecodeResult& result);

// Carries out a control result, or refuses it, with the sound that says which.
void RunSettingBarcode(const DecodeResult& result);

// The answer to a barcode that has no place now. It keeps programming mode open.
void RefuseBarcode();

void StoreScannedSerialNumber(const DecodeResult& result);

}  // namespace kestro
