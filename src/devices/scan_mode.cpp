#include "devices/scan_mode.h"

#include <atomic>

namespace kestro {
namespace {

std::atomic<ScanMode> scanMode = ScanMode::Session;
std::atomic<bool> sessionActive = false;

}  // namespace

ScanMode CurrentScanMode() { return scanMode; }

void SetScanMode(ScanMode mode) {
  scanMode = mode;
  if (mode != ScanMode::Session) sessionActive = false;
}

bool SessionActive() { return sessionActive; }

void SetSessionActive(bool active) { sessionActive = active; }

}  // namespace kestro
