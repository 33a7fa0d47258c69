// An engine with its settings at their defaults, a clock the test moves, and results to hand it.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/result/result_context.h"

namespace kestro::qvo {

class ResultEngine {
 public:
  ResultEngine() {
    for (uint32_t i = 0; i < QvoTableRowCount(engine.protocol, ParamTable::Setup); ++i) {
      QvoRowDefaults(engine.protocol, ParamTable::Setup, i);
    }
    Results(engine).clock = [this] { return now; };
    engine.api.readerMode = QvoReaderMode::Imager;
    QvoModulesInit(engine);
    engine.output = QvoOutputBuffer{output.data(), 0, uint32_t(output.size())};
  }
  ResultEngine(const ResultEngine&) = delete;

  // A class 65 write of [group, code, value bytes]; the reply's first byte (0 when all was taken).
  int Write(std::vector<uint8_t> request) {
    std::vector<uint8_t> reply(64);
    Reply answer{reply};
    QvoSettingsCommand(engine.protocol, 65, request, answer);
    return answer.length > 0 ? reply[0] : -1;
  }
  void SetByte(uint8_t group, uint32_t at, uint8_t value) { SetupStore(engine.protocol, group)[at] = value; }

  // Makes `text` the engine's decoded result; the text lives in the fixture, as a module's buffer would.
  QvoSymbolResult& Decoded(uint8_t symbology, std::string_view text, uint8_t slot = 0) {
    std::vector<uint8_t>& buffer = texts[slot];
    buffer.assign(text.begin(), text.end());
    buffer.resize(text.size() + 64);
    QvoSymbolResult& r = engine.result;
    r.Clear();
    r.kind = QvoResultKind::Decoded;
    r.dataForm = QvoDataForm::Text;
    r.symbology = symbology;
    r.data = buffer.data();
    r.dataLength = uint16_t(text.size());
    r.direction = 1;
    r.aimCode = '0';
    return r;
  }

  QvoEngine engine;
  uint32_t now = 200000;
  std::vector<uint8_t> output = std::vector<uint8_t>(4096);
  std::array<std::vector<uint8_t>, 4> texts;
};

inline std::string_view AsString(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace kestro::qvo
