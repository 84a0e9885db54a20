# Cross-compiling with Debian's crossbuild packages for TROX_CROSS_TRIPLET (aarch64-linux-gnu,
# s390x-linux-gnu...), the target's libraries from its multiarch folders.
if(NOT TROX_CROSS_TRIPLET)
  set(TROX_CROSS_TRIPLET "$ENV{TROX_CROSS_TRIPLET}")
endif()
if(NOT TROX_CROSS_TRIPLET)
  message(FATAL_ERROR "Set TROX_CROSS_TRIPLET, e.g. -DTROX_CROSS_TRIPLET=aarch64-linux-gnu")
endif()
# try_compile projects read this file again and need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TROX_CROSS_TRIPLET)

string(REGEX REPLACE "-.*" "" processor "${TROX_CROSS_TRIPLET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${TROX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TROX_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TROX_CROSS_TRIPLET})
# Only the target's .pc files, never this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TROX_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
