#include "output/hooks.h"

#include <utility>

namespace kestro {
namespace {

OutputHooks installed;

}  // namespace

void InstallOutputHooks(OutputHooks hooks) { installed = std::move(hooks); }

const OutputHooks& TheOutputHooks() { return installed; }

}  // namespace kestro
