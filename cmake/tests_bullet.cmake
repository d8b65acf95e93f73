# A few physics tests compare the engine's own work on Bullet's structures with Bullet's (the static
# query tree's rebuild), so the tests see Bullet's headers and library as the engine does.
if(TARGET derby_tests)
  target_link_libraries(derby_tests PRIVATE PkgConfig::BULLET)
endif()
