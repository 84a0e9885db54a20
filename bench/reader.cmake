# Decoding throughput of the unpack decoder and of the whole archive read.
add_executable(bench_reader ${CMAKE_CURRENT_LIST_DIR}/ReaderBench.cpp)
target_link_libraries(bench_reader PRIVATE trox_archive_kit benchmark::benchmark)

# The same on the archive writer's own archives.
add_executable(bench_reader_written ${CMAKE_CURRENT_LIST_DIR}/ReaderWriterBench.cpp)
target_link_libraries(bench_reader_written PRIVATE trox_archive_writer trox_testfiles benchmark::benchmark)
