# Start-up cost of the scene's resources.
add_executable(bench_assets ${CMAKE_CURRENT_LIST_DIR}/AssetsBench.cpp)
target_link_libraries(bench_assets PRIVATE trox_assets trox_assets_testsupport trox_testsupport trox_tool_assets
  benchmark::benchmark)
