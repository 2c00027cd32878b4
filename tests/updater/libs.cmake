# The stand-in main program of the updater's tests, built beside the test programs; the real main
# program's tests set up a learner's settings and card sets.
set(TEST_LIBS mnemora_controls)
if(NOT TARGET updater_standin)
    add_executable(updater_standin ${CMAKE_CURRENT_LIST_DIR}/standin/standin.cpp)
endif()
