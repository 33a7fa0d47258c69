// What the user touches, hears and sees: the trigger key, the beeper and the LED.
#pragma once

#include <deque>
#include <vector>

#include "board/drivers.h"
#include "sim/devices/device.h"
#include "sim/devices/journal.h"

namespace kestro::sim {

class TriggerKey final : public Device {
 public:
  void SetDown(bool down);
  // Whether the firmware has read the level since the key last moved.
  bool ChangeWasSeen() const;

  int Control(uint32_t request, void* argument) override;

 private:
  bool down_ = false;
  bool changeSeen_ = true;
};

class Beeper final : public Device {
 public:
  using Tone = beeper_driver::Tone;

  explicit Beeper(Journal& journal) : journal_(journal) {}

  // The latest tones since the last ForgetTones, pauses included.
  std::vector<Tone> Tones() const;
  void ForgetTones();

  int Control(uint32_t request, void* argument) override;

 private:
  void Play(std::span<const Tone> tones);

  Journal& journal_;
  std::deque<Tone> tones_;
};

class Led final : public Device {
 public:
  explicit Led(Journal& journal) : journal_(journal) {}

  int ControlValue(uint32_t request, uint32_t value) override;

 private:
  Journal& journal_;
  bool lit_ = false;
};

}  // namespace kestro::sim
