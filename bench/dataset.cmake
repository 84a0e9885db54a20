# Generation time of the default data set, and what the archive makes of the meshes.
add_executable(bench_dataset ${CMAKE_CURRENT_LIST_DIR}/DataSetBench.cpp)
target_link_libraries(bench_dataset PRIVATE trox_tool_assets trox_testfiles benchmark::benchmark)
