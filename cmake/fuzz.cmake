# libFuzzer targets (clang only), built in their own build folder:
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERBY_FUZZ=ON
#   cmake --build build/fuzz --target derby_fuzz_targets
# The fuzzers compile the headless engine and only the game files their readers need, instrumented with
# ASan + UBSan (any report stops the run); nothing else of the game is built a second time.
option(DERBY_FUZZ "Build the libFuzzer targets under tests/fuzz (needs clang)" OFF)
if(DERBY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DERBY_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  set(DERBY_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                       -fno-omit-frame-pointer)
  foreach(module ${DERBY_ENGINE_MODULES})
    target_compile_options(${module} PRIVATE ${DERBY_FUZZ_FLAGS})
  endforeach()
  target_link_options(derby_engine_base INTERFACE -fsanitize=fuzzer,address,undefined)

  set(DERBY_FUZZ_CONTENT_SOURCES
      src/game/data_file.cpp src/game/level_data.cpp src/game/general_settings.cpp src/game/car_stats.cpp
      src/game/color_palette.cpp src/game/arena.cpp src/prefabs/cars/car_tuning.cpp)
  add_executable(fuzz_prefs tests/fuzz/fuzz_prefs.cpp)
  add_executable(fuzz_content tests/fuzz/fuzz_content.cpp ${DERBY_FUZZ_CONTENT_SOURCES})
  add_executable(fuzz_replay tests/fuzz/fuzz_replay.cpp src/replay/replay.cpp)
  foreach(target fuzz_prefs fuzz_content fuzz_replay)
    target_compile_options(${target} PRIVATE ${DERBY_FUZZ_FLAGS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE derby_engine)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
  add_custom_target(derby_fuzz_targets DEPENDS fuzz_prefs fuzz_content fuzz_replay)
endif()
