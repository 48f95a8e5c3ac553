# Cross-build for 32-bit x86 with Debian's cross compiler and the :i386
# multiarch libraries; moc and uic are the host's. The tests run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# The :i386 pkgconf's wrapper reads the i386 libraries' .pc files.
set(PKG_CONFIG_EXECUTABLE i686-linux-gnu-pkg-config)
