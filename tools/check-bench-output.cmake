# The BenchOutputFormats test: springfist_bench honours Google Benchmark's output flags. With
# --benchmark_format=json stdout is one JSON document of the results (and no goal table), with
# csv a CSV table, and --benchmark_color=false writes no colour codes.
# Usage: cmake -DBENCH=path/to/springfist_bench -P check-bench-output.cmake
set(run ${BENCH} --benchmark_filter=^BM_TweenUpdate/100$ --benchmark_min_time=0.01)

execute_process(COMMAND ${run} --benchmark_format=json OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "json: springfist_bench exited with ${rc}")
endif()
string(JSON count ERROR_VARIABLE error LENGTH "${out}" benchmarks)
if(error OR NOT count EQUAL 1)
  message(FATAL_ERROR "json: stdout is not the JSON of one benchmark (${error}):\n${out}")
endif()
string(JSON name GET "${out}" benchmarks 0 name)
if(NOT name STREQUAL "BM_TweenUpdate/100")
  message(FATAL_ERROR "json: expected BM_TweenUpdate/100, got ${name}")
endif()

execute_process(COMMAND ${run} --benchmark_format=csv OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^name,iterations,real_time,cpu_time,time_unit" OR NOT out MATCHES "\n\"BM_TweenUpdate/100\",")
  message(FATAL_ERROR "csv: expected a CSV table of BM_TweenUpdate/100, got:\n${out}")
endif()

string(ASCII 27 escape)
execute_process(COMMAND ${run} --benchmark_color=false OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "BM_TweenUpdate/100" OR out MATCHES "${escape}")
  message(FATAL_ERROR "--benchmark_color=false: expected the console table without colour codes, got:\n${out}")
endif()
execute_process(COMMAND ${run} --benchmark_color=true OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc)
if(NOT out MATCHES "${escape}")
  message(FATAL_ERROR "--benchmark_color=true: expected colour codes, got:\n${out}")
endif()
