// Ends a walk once it has gone eight average bar-space pairs without leaving a bar. The first pair is only
// partly seen and may make that average far too small, so no walk is shorter than a minimum.
#pragma once

namespace kestro::bars {

class QuietZoneWatch {
 public:
  explicit QuietZoneWatch(int grey) : extreme_(grey) {}

  bool InQuietZone() const { return budget_ <= 0 && samples_ >= kMinSamples; }

  void Follow(int grey) {
    ++samples_;
    --budget_;
    const int advance = rising_ ? grey - extreme_ : extreme_ - grey;
    if (advance > 0) extreme_ = grey;
    if (advance >= -kHysteresis) return;
    extreme_ = grey;
    rising_ = !rising_;
    if (rising_) budget_ = kQuietPairs * (samples_ / ++bars_);
  }

 private:
  static constexpr int kHysteresis = 12;  // grey levels
  static constexpr int kQuietPairs = 8;
  static constexpr int kMinSamples = 64;

  int extreme_;
  bool rising_ = true;
  int samples_ = 0;
  int bars_ = 0;
  int budget_ = kMinSamples;
};

}  // namespace kestro::bars
