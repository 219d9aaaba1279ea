// Preloaded into the tests' gnome-shell (LD_PRELOAD), with ibus_unit.py on its session bus: gnome-shell
// then starts as it does in a desktop session, where systemd runs it and IBus, and forks nothing.
//
// gnome-shell 43 asks systemd whether IBus runs as one of its units only when it runs in a user
// unit itself (Shell.util_systemd_unit_exists starts with sd_pid_get_user_unit); a test's
// gnome-shell runs in none, so it always started ibus-daemon itself, with GLib.spawn_async and a
// JavaScript child-setup function run in the forked child (ibus_unit.py says what that once did).
// Here gnome-shell's own library is told it runs in the unit life-test.service; everyone else
// (mutter, which then looks for a login session and a graphical target) gets systemd's answer.
#include <dlfcn.h>
#include <sys/types.h>

#include <cstring>

extern "C" int sd_pid_get_user_unit(pid_t pid, char** unit) {
    Dl_info caller{};
    if (dladdr(__builtin_return_address(0), &caller) != 0 && caller.dli_fname != nullptr &&
        std::strstr(caller.dli_fname, "libgnome-shell.so") != nullptr) {
        *unit = strdup("life-test.service");
        return *unit != nullptr ? 0 : -12;  // -ENOMEM, as libsystemd says it
    }
    using Lookup = int (*)(pid_t, char**);
    const auto systemd = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "sd_pid_get_user_unit"));
    return systemd != nullptr ? systemd(pid, unit) : -38;  // -ENOSYS
}
