#include "output/hooks.h"

namespace kestro {
namespace {

OutputHooks installed;

}  // namespace

void InstallHooks(const OutputHooks& hooks) { installed = hooks; }

const OutputHooks& TheOutputHooks() { return installed; }

}  // namespace kestro
