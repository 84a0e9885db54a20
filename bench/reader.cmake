# Decoding throughput of the unpack decoder and of the whole archive read.
add_executable(bench_reader ${CMAKE_CURRENT_LIST_DIR}/ReaderBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/data/ArchiveKit.cpp)
target_include_directories(bench_reader PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_reader PRIVATE trox_data benchmark::benchmark)
