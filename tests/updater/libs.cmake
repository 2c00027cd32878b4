# The stand-in main program of the updater's tests, built beside the test programs.
set(TEST_LIBS "")
if(NOT TARGET updater_standin)
    add_executable(updater_standin ${CMAKE_CURRENT_LIST_DIR}/standin/standin.cpp)
endif()
