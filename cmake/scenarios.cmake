# Scenarios shared by the tests and the benchmarks: the stand-in pilots and the offscreen GL set-up.
file(GLOB DERBY_SCENARIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenarios/*.cpp)
# Only built when a test or benchmark program needs it (a packager's build has neither).
add_library(derby_scenarios STATIC EXCLUDE_FROM_ALL ${DERBY_SCENARIO_SOURCES})
target_link_libraries(derby_scenarios PUBLIC derby_game derby_platform)
# Seen as "scenarios/…", like a module (see cmake/modules.cmake).
file(MAKE_DIRECTORY ${DERBY_MODULE_INCLUDES}/derby_scenarios)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/scenarios ${DERBY_MODULE_INCLUDES}/derby_scenarios/scenarios SYMBOLIC)
target_include_directories(derby_scenarios PUBLIC ${DERBY_MODULE_INCLUDES}/derby_scenarios)
if(TARGET derby_tests)
  target_link_libraries(derby_tests PRIVATE derby_scenarios)
endif()
if(TARGET derby_bench)
  target_link_libraries(derby_bench PRIVATE derby_scenarios)
endif()
