#pragma once

#include "framework/network/packet.h"

// A received frame header: the 24-bit length of what follows the header, and the flag byte,
// kept but not interpreted.
using PacketHeader = framework::PacketHeader;
