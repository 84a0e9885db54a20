# Whole frames at busy beats, split per layer; the grid overlays; planning a frame.
add_executable(bench_timeline ${CMAKE_CURRENT_LIST_DIR}/TimelineBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/timeline/FrameWorld.cpp)
target_include_directories(bench_timeline PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_timeline PRIVATE TROX_BINARY_DIR="${PROJECT_BINARY_DIR}")
target_link_libraries(bench_timeline PRIVATE trox_timeline trox_tool_assets trox_testsupport trox_testfiles benchmark::benchmark)
