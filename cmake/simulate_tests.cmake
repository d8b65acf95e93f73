# The balance simulator's end-to-end checks: the report in headless Chromium, and shards run by GNU
# parallel merged into the single run's files.
add_test(NAME e2e.simulate_report_in_chromium
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/simulate/report_in_chromium.sh $<TARGET_FILE:derby>)
set_tests_properties(e2e.simulate_report_in_chromium PROPERTIES TIMEOUT 180)
add_test(NAME e2e.simulate_shards_with_parallel
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/simulate/shards_with_parallel.sh $<TARGET_FILE:derby>)
set_tests_properties(e2e.simulate_shards_with_parallel PROPERTIES TIMEOUT 180)
