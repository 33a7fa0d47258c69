/*
 * Resets the settings in two layers: the whole set is cleared, then a compile-time table of word
 * and value pairs is written over it.
 */
#include "decoders/integrated/core/session/settings.h"

#include <utility>

namespace kestro {
namespace {

// What a request run without an instance decodes with; the instance writes each of these words itself.
constexpr std::pair<IntgSetting, int32_t> kEngineDefaults[] = {
    {IntgSetting::MaxiCodeSecondaryMessage, 1},
    {IntgSetting::PostalRegionWidthScale, 5039},
    {IntgSetting::PostalRegionHeightScale, 5039},
    {IntgSetting::PostalScanMode, 3},
    {IntgSetting::PostalScoreFloor, 32},
    {IntgSetting::PostalScoreDivisor, 72},
    {IntgSetting::EngineLevelLow, 13},
    {IntgSetting::EngineLevelHigh, 200},
    {IntgSetting::DataMatrixSpanA, 1270},
    {IntgSetting::DataMatrixSpanB, 1270},
    {IntgSetting::DataMatrixMinModules, 8},
    {IntgSetting::DataMatrixMaxModules, 144},
    {IntgSetting::DataMatrixOrientation, 1},
    {IntgSetting::X1MinBars, 4},
    {IntgSetting::X1MaxBars, 16},
    {IntgSetting::X1MinValue, 15},
    {IntgSetting::X1MaxValue, 0x1fffe},
    {IntgSetting::DropCodablockFLike, 1},
    {IntgSetting::GroupOptionA, -1},
    {IntgSetting::GroupOptionB, 10},
    {IntgSetting::GroupOptionD, 255},
    {IntgSetting::GroupOptionE, 128},
};

}  // namespace

void IntgSettings::SetEngineDefaults() {
  // The table lists only words whose default is not 0, so without this clearing a word it leaves
  // out, such as FastMode, would keep its earlier value.
  words_.fill(0);
  for (const auto& [word, value] : kEngineDefaults) (*this)[word] = value;
  // The buffer and table references are only dropped; nothing they point to is freed.
  prefilterBuffer = {};
  prefilterProgram = {};
  voteTable = nullptr;
}

}  // namespace kestro
