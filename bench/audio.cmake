# The music player's start-up costs and output latency, and the soundtrack's synthesis.
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/AudioBench.cpp)
target_link_libraries(bench_audio PRIVATE trox_audio trox_scripted_desktop trox_soundtrack trox_testfiles benchmark::benchmark)
