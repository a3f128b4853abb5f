#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {

// Root ignores permission bits; while this lives, the calling thread does not, so a read-only
// folder refuses changes even when the tests run as root.
class permission_bits_enforced {
public:
    permission_bits_enforced() {
        ::syscall(SYS_capget, &header, saved);
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header, lowered);
    }
    ~permission_bits_enforced() { ::syscall(SYS_capset, &header, saved); }
    permission_bits_enforced(const permission_bits_enforced&) = delete;
    permission_bits_enforced& operator=(const permission_bits_enforced&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
};

}  // namespace host
