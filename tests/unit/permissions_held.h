#pragma once
// Checks of what a user may not read or write, which hold for root too. Root passes every
// permission bit by its capabilities; the check runs in a child process that has given up
// the ones that override file permissions, as any other user lacks them.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The child's answer when it could not give up its capabilities.
constexpr int PERMISSIONS_NOT_HELD = 255;

// Runs `check` where permission bits hold and returns its value (0..254), or
// PERMISSIONS_NOT_HELD. Without root it runs in this process.
inline int with_permissions_held(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    pid_t child = fork();
    if (child < 0) return PERMISSIONS_NOT_HELD;
    if (child == 0) {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) != 0) _exit(PERMISSIONS_NOT_HELD);
        const unsigned overriding =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        data[0].effective &= ~overriding;
        data[0].permitted &= ~overriding;
        if (syscall(SYS_capset, &header, data) != 0) _exit(PERMISSIONS_NOT_HELD);
        _exit(check() & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return PERMISSIONS_NOT_HELD;
    return WEXITSTATUS(status);
}
