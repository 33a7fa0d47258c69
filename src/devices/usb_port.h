// The USB gadget: loading and unloading its functions, and getting a device file back that has gone away.
#pragma once

#include "devices/host_port.h"
#include "runtime/io_channel.h"

namespace kestro {

// Runs the script for that kind of host, where one is needed, and waits about a second for the device file.
void GadgetFunctionSelect(HostKind kind);
void GadgetFunctionUnload();

using DeviceOpener = BoardDescriptor (*)();

// Opens the device anew under the channel, if that is still of the type. A device that is not there is looked for
// again every half second, until it is back or the channel is gone.
void UsbPortReopen(ChannelId channel, ChannelType type, DeviceOpener open);
// Closes the device now and looks for it in half a second.
void UsbPortReopenLater(ChannelId channel, ChannelType type, DeviceOpener open);

}  // namespace kestro
