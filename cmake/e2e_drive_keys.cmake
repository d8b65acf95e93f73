# End to end under Xvfb: the arrow keys in the car's own frame and in screen axes, with real X key events.
add_test(NAME e2e.drive_keys_under_xvfb COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/drive_keys_under_xvfb.sh $<TARGET_FILE:derby>)
set_tests_properties(e2e.drive_keys_under_xvfb PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
