// Ports taken on the host.
#pragma once

// 1 when a TCP socket of the host listens on the port (IPv4 or IPv6, any address), else 0.
// A number outside 1..65535 names no port and is never in use.
int is_port_use(int port);
