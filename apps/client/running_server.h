#pragma once

#include <cstdint>
#include <string>

// Whether a Blastgrid server already runs at these ports (another client's embedded one, or a
// server started by hand): its status request answers as a server status does, and its game
// port takes a connection. Waits at most about a second.
bool BlastgridServerAnswers(const std::string& address, std::uint16_t httpPort,
                            std::uint16_t gamePort);
