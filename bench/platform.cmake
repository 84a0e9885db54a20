# The window's per-frame costs on the real backend, headless.
add_executable(bench_platform ${CMAKE_CURRENT_LIST_DIR}/PlatformBench.cpp)
target_link_libraries(bench_platform PRIVATE trox_platform benchmark::benchmark)
