# The 3D scenes and the beat flashes, one call each at a busy beat.
add_executable(bench_scenes ${CMAKE_CURRENT_LIST_DIR}/ScenesBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/scenes/SceneWorld.cpp ${PROJECT_SOURCE_DIR}/tests/scenes/SceneData.cpp)
target_include_directories(bench_scenes PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_scenes PRIVATE TROX_BINARY_DIR="${PROJECT_BINARY_DIR}")
target_link_libraries(bench_scenes PRIVATE trox_scenes trox_compose trox_testsupport trox_testfiles benchmark::benchmark PkgConfig::JPEG)
