# One headless round on every level (seed 1, two processes): each decided by the game within 150 s of
# match time and the median within 30..90 s. The full check plays 20 rounds a level by hand
# (scripts/round_check.sh with its defaults).
add_test(NAME e2e.rounds_every_level
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/round_check.sh $<TARGET_FILE:derby> 1 2 1)
set_tests_properties(e2e.rounds_every_level PROPERTIES TIMEOUT 300)
