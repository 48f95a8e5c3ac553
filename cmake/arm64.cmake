# Cross-build for 64-bit ARM with Debian's cross compiler and the :arm64
# multiarch libraries; moc and uic are the host's. The tests run under
# qemu-user, with / as the root for the arm64 loader and libraries (the
# cross toolchain's own /usr/aarch64-linux-gnu has another libc build).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The :arm64 pkgconf's wrapper reads the arm64 libraries' .pc files.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)
find_program(GRAVITY_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GRAVITY_QEMU} -L /)
