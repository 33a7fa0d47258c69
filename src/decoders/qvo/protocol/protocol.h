// The scanner-control library of engine M: its one state object, and the registry operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "decoders/qvo/protocol/events.h"
#include "decoders/qvo/protocol/param.h"
#include "decoders/qvo/protocol/registry.h"
#include "decoders/qvo/protocol/store_file.h"

namespace kestro::qvo {

struct PermissionEntry {
  ParamTable table;
  uint8_t group;
  uint8_t code;  // 0: the whole group
};

// What the library reaches in the rest of the engine. Start-up fills it; an empty hook does nothing.
struct QvoProtocolHooks {
  std::function<void()> afterCommand;             // the linear scheduler's restart, after every executed request
  std::function<void(uint32_t)> profile;          // may be installed by device control; given the group filter
  std::function<void()> restartScripts;           // the data-editing scripts
  std::function<void(uint8_t)> rereadStatistics;  // statistics mode of reread suppression
  std::function<void()> multiSlotsReset;          // a write that shapes the collection slots empties them
  std::function<void(uint8_t)> resetCaptureRule;  // a capture rule back to its defaults
  // Status answers of the linear front end; each writes into the span and returns the bytes written.
  std::function<uint32_t(std::span<uint8_t>)> takeDecodeStatus;
  std::function<uint32_t(std::span<uint8_t>)> scanCentreBytes;  // the scan centre x and y, high byte first
  // The engine model's two description texts.
  std::function<std::string()> modelText;
  std::function<std::string()> modelSecondText;
  // The call trace of the library's public entry points: name, status, request, reply.
  std::function<void(std::string_view, uint32_t, ByteView, ByteView)> trace;
};

// A command list handed to another protocol: (entry, entry length, value length) -> entry status.
using ForeignHook = std::function<uint8_t(std::span<const uint8_t>, uint32_t)>;

struct ActionFlags {
  std::array<uint8_t, 4> bytes{};
  enum Index : uint8_t { kUnread = 0, kDumpWithResult = 1, kDumpWithoutResult = 2, kTimingReport = 3 };
};

// The decoder's own address space for the debug memory commands: plain bytes only, never records with pointers.
struct DebugMemory {
  static constexpr uint32_t kBlockSize = 32;
  static constexpr uint32_t kBlockAddress = 0x00010000;
  static constexpr uint32_t kWorkAddress = 0x00100000;

  std::array<uint8_t, kBlockSize> block{};
  std::span<uint8_t> work;  // the decoder's work buffer, when the API gives it
  uint32_t base = kBlockAddress;
  uint16_t word = 0;
  uint8_t byte = 0;
  bool windowOpen = false;
  uint32_t captureWord = 0;
  uint32_t captureA = 0, captureB = 0;
};

struct QvoRegistryTable {
  std::span<const QvoSettingGroupRow> rows;
  uint8_t staticCount = 0;
  std::vector<std::unique_ptr<QvoSettingGroupRow>> added;
};

struct QvoProtocol {
  explicit QvoProtocol(std::filesystem::path fileRoot = {});
  QvoProtocol(const QvoProtocol&) = delete;  // its callbacks refer to it
  QvoProtocol& operator=(const QvoProtocol&) = delete;

  std::vector<uint8_t> stores;  // every static group store, in registry order, little-endian
  std::array<QvoRegistryTable, kTableCount> tables;
  std::span<const PermissionEntry> permissions;
  bool bypass = false;
  uint32_t dirty = 0;
  uint32_t settingsChanged = 0;
  ForeignHook foreignHook;
  std::vector<Bytes> commandLists;
  std::function<int()> save;  // the save callback: 0 saved
  QvoProtocolHooks hooks;
  std::array<uint8_t, 255> codeScratch{};
  std::array<uint8_t, 1793> valueScratch{};

  QvoEventBuffer events;
  bool eventsOwned = false;  // device control installed a long-lived buffer
  QvoStore store;
  std::string selectedNameA, selectedNameB;  // named items chosen by group 'P'
  ActionFlags actions;
  DebugMemory debug;
  std::string identity;
  // Stores of rows added at run time.
  std::vector<std::unique_ptr<Bytes>> addedStores;
  std::vector<std::unique_ptr<GroupNames>> addedNames;
};

std::span<uint8_t> StoreOf(QvoProtocol& protocol, const QvoSettingGroupRow& row);
std::span<const uint8_t> StoreOf(const QvoProtocol& protocol, const QvoSettingGroupRow& row);
ProtectionWords ProtectionOf(QvoProtocol& protocol, const QvoSettingGroupRow& row);
// The store of the first setup row of a group, or empty.
std::span<uint8_t> SetupStore(QvoProtocol& protocol, uint8_t group);
std::span<const uint8_t> SetupStore(const QvoProtocol& protocol, uint8_t group);

void RegisterParamTables(QvoProtocol& protocol);
void QvoProtocolReset(QvoProtocol& protocol);
void QvoSetPermissionTable(QvoProtocol& protocol, std::span<const PermissionEntry> entries);
void QvoSetDirty(QvoProtocol& protocol, uint32_t value);
// Marks the settings for saving unless automatic saving is off.
void MarkDirtyUnlessAutoSaveOff(QvoProtocol& protocol);
int QvoSaveSettings(QvoProtocol& protocol);  // 12 without a save callback
uint32_t QvoTableRowCount(const QvoProtocol& protocol, ParamTable table);
const QvoSettingGroupRow* QvoTableRow(const QvoProtocol& protocol, ParamTable table, uint32_t index);
int QvoFindRow(const QvoProtocol& protocol, ParamTable table, uint32_t startIndex, uint8_t group);
void QvoAddDynamicRow(QvoProtocol& protocol, ParamTable table, const QvoSettingGroupRow& row, GroupNames names);
void QvoFreeDynamicRows(QvoProtocol& protocol);
uint32_t QvoListDynamicNames(const QvoProtocol& protocol, std::span<uint8_t> text);
void QvoSetAllProtection(QvoProtocol& protocol, bool on);
int QvoGroupProtected(QvoProtocol& protocol, ParamTable table, uint8_t group);
uint32_t QvoSettingsChecksum(const QvoProtocol& protocol);
void QvoRowDefaults(QvoProtocol& protocol, ParamTable table, uint32_t index);
void QvoRowApplyHook(QvoProtocol& protocol, ParamTable table, uint32_t index);
void QvoCallRowHandler(QvoProtocol& protocol, const QvoSettingGroupRow& row, QvoParamRequest& request);
void QvoDispatch(QvoProtocol& protocol, QvoParamRequest& request);
void QvoDispatchEvery(QvoProtocol& protocol, QvoParamRequest& request);
// The protection bit of a code: 0 or 1; 3 when the group is not permitted or absent, 2 for an unknown code.
int QvoGetProtection(QvoProtocol& protocol, ParamTable table, uint8_t group, uint8_t code);
void QvoMarkSettingsFlag(QvoProtocol& protocol, uint32_t value);

}  // namespace kestro::qvo
