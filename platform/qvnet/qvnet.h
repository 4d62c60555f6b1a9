// The network helper library: questions about the recorder's own network interfaces.
#pragma once

// 1 when any interface of the machine carries an IPv6 address (the kernel has IPv6), else 0.
int net_is_haveipv6();
