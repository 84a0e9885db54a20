# Compression ratio and speed of the archive writer beside gzip -9, and the speed
# of reading its archives back, on a corpus of text, binaries, samples and meshes.
add_executable(bench_writer ${CMAKE_CURRENT_LIST_DIR}/WriterBench.cpp ${CMAKE_CURRENT_LIST_DIR}/WriterCorpus.cpp)
target_include_directories(bench_writer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_writer PRIVATE trox_archive_writer trox_corpus trox_testfiles benchmark::benchmark)
