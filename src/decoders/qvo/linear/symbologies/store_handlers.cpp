/*
 * Runs each group's parameter requests through TableGroupHandler and, when one watched setting of
 * that group has been written successfully, marks settings flag 1. The four handlers differ in the
 * code they watch: kEdgeDecoder for Code 128, Code 39 and EAN/UPC, kReported for Interleaved 2 of
 * 5.
 */
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/linear/symbologies/ean_upc_store.h"
#include "decoders/qvo/linear/symbologies/interleaved25_store.h"

#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo::code128_store {

void Handler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  // The status tested is the one left by the table handler, so the call above must come first; a
  // read or a refused write leaves the flag alone.
  if (request.Writes() && request.code == kEdgeDecoder.code && request.status == param_status::kOk)
    QvoMarkSettingsFlag(protocol, 1);
}

}  // namespace kestro::qvo::code128_store

namespace kestro::qvo::code39_store {

void Handler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  if (request.Writes() && request.code == kEdgeDecoder.code && request.status == param_status::kOk)
    QvoMarkSettingsFlag(protocol, 1);
}

}  // namespace kestro::qvo::code39_store

namespace kestro::qvo::ean_upc_store {

void Handler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  if (request.Writes() && request.code == kEdgeDecoder.code && request.status == param_status::kOk)
    QvoMarkSettingsFlag(protocol, 1);
}

}  // namespace kestro::qvo::ean_upc_store

namespace kestro::qvo::interleaved25_store {

void Handler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  if (request.Writes() && request.code == kReported.code && request.status == param_status::kOk)
    QvoMarkSettingsFlag(protocol, 1);
}

}  // namespace kestro::qvo::interleaved25_store
