# The Debian packages the project builds, runs and tests with.
build_packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
                qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-wayland libxcb1-dev libxcb-xinput-dev fonts-liberation)
test_packages=(xvfb locales xdotool x11-utils openbox imagemagick wmctrl desktop-file-utils appstream python3
               lintian dpkg-dev devscripts gdb icewm fluxbox xfwm4 metacity dbus-daemon dbus-x11
               xserver-xephyr
               x11-xserver-utils x11-xkb-utils qt6ct sway grim weston
               at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi orca procps util-linux
               espeak-ng brltty python3-brlapi
               mutter gnome-shell kwin-x11 kwin-style-breeze kwin-wayland xwayland python3-dbus python3-xlib)
# Building the Debian package (./package): dpkg-buildflags and dpkg-shlibdeps.
package_packages=(dpkg-dev)
# What ./bench needs beyond the build: an X server of its own, an X client library for the
# watcher of the window (tests/benchmarks/on_screen.py), strace for the window thread's sleeps, and
# the accessibility stack with the X tools for the accessibility's load (tests/benchmarks/a11y_load.py).
bench_packages=(xvfb python3 python3-xlib strace xdotool x11-utils x11-xserver-utils imagemagick dbus-daemon
                at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-dbus orca util-linux)
