# mnemora_library(<folder> [PUBLIC_LIBS libs...] [PRIVATE_LIBS libs...] [EXCLUDE files...])
# Builds every .cpp/.h in the folder (not in sub-folders) as the static library mnemora_<folder>;
# EXCLUDE names files of the folder that belong to something else (a program's main.cpp).
# Sources are globbed so that parallel work on one folder never touches this file.
function(mnemora_library folder)
    cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(mnemora_${folder} STATIC ${sources})
    target_include_directories(mnemora_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(mnemora_${folder} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# mnemora_add_test(<folder> <source> [LIBS libs...])
# One QtTest program, registered with CTest and labelled by its folder.
function(mnemora_add_test folder source)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    set(target ${folder}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE mnemora_testsupport Qt6::Test ${ARG_LIBS})
    # The test's moc file (the source includes <name>.moc) is made from the source alone: a test class
    # needs nothing from the headers, and moc reading Qt's headers through every include path took
    # longer than compiling the test.
    set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    add_custom_command(OUTPUT ${moc_dir}/${name}.moc
        COMMAND Qt6::moc ${source} -o ${moc_dir}/${name}.moc
        DEPENDS ${source} Qt6::moc
        VERBATIM)
    target_sources(${target} PRIVATE ${moc_dir}/${name}.moc)
    target_include_directories(${target} PRIVATE ${moc_dir})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    # The test's own source only: the generated moc file of every test would read QtTest for nothing.
    # It is compiled without optimisation: a test source costs five library sources to compile, a fifth
    # of that in the optimiser, and its code only calls into the libraries, which stay optimised.
    set_source_files_properties(${source} PROPERTIES
        COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/tests/support/GenerousWaits.h;-O0")
    add_test(NAME ${target} COMMAND ${target})
    set(environment "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=gstreamer;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;MNEMORA_PROGRAM_DIR=${MNEMORA_PROGRAM_DIR};MNEMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    # QtTest's bound on one test function is, in the Qt of Debian 12 (6.4), mostly a bound on the whole
    # test program: its watchdog takes a new deadline only when its thread wakes between the end of one
    # function and the start of the next, which it seldom does, so the deadline of an early function
    # stays. With nine minutes the updater's test, which takes up to 594 s sanitized on two loaded cores,
    # was ended 540 s after its start, in a function that had run for two minutes. The bound is therefore
    # set just under the whole test's bound below: a test that hangs still ends with QtTest's stack trace
    # before CTest ends it without one.
    list(APPEND environment "QTEST_FUNCTION_TIMEOUT=1740000")
    if(MNEMORA_SANITIZE)
        list(APPEND environment ${MNEMORA_SANITIZER_ENVIRONMENT})
    endif()
    set_tests_properties(${target} PROPERTIES LABELS ${folder} TIMEOUT 1800 ENVIRONMENT "${environment}")
endfunction()

# A sanitized build's findings end the test that made them, with a stack; leaks of the libraries
# under the program (not of our code) are listed in tests/sanitizers/. The web engine frees some of its
# own objects through a base of another size, which is not ours to mend: sizes at delete are not compared.
# Strings are checked to the length a call is given, not to their end: the X keyboard library copies
# counted names that have no end mark, and the real program on a display stopped in it at every start.
# A block's stack is kept two frames deep, the allocator and the code that called it, so that a leak
# suppression names what made the leaked block and never a caller further down: a library that calls our
# code (a page's answer, a timer, a chart's signal) no longer hides what our code leaks there. The price
# is as short an allocation and free stack in a memory fault's report; for the whole stacks, run the
# failing test again with malloc_context_size=30 added to its ASAN_OPTIONS.
set(MNEMORA_ASAN_OPTIONS
    "abort_on_error=0:halt_on_error=1:detect_leaks=1:check_initialization_order=1:new_delete_type_mismatch=0:malloc_context_size=2")
set(MNEMORA_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=${MNEMORA_ASAN_OPTIONS}"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/ubsan.supp")

# Programs and helper files of the program folder go to build/Mnemora/.
function(mnemora_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MNEMORA_PROGRAM_DIR})
endfunction()
