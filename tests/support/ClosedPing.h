#pragma once
// A computer that lets this user send no ping, for the ping's socket opener: the datagram ICMP socket is
// refused as a closed net.ipv4.ping_group_range refuses it (EACCES), the raw one as the system refuses it
// to anyone but root (EPERM).
#include "IcmpPing.h"

#include <cerrno>
#include <sys/socket.h>

inline IcmpSocketOpener ClosedPingGroupRange()
{
    return [](int type) {
        errno = type == SOCK_DGRAM ? EACCES : EPERM;
        return -1;
    };
}
