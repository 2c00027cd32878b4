# Test-only Qt resources of the store tests (":/TESTTEXT/<n>.txt"), apart from the program's own.
if(NOT TARGET store_test_resources)
    file(GLOB store_test_resource_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resources/*/*)
    add_library(store_test_resources STATIC ${CMAKE_CURRENT_LIST_DIR}/resources/TestResourcesAnchor.cpp)
    target_link_libraries(store_test_resources PUBLIC Qt6::Core)
    qt_add_resources(store_test_resources "store_test_resources" PREFIX "/"
        BASE ${CMAKE_CURRENT_LIST_DIR}/resources FILES ${store_test_resource_files})
endif()
list(APPEND TEST_LIBS store_test_resources)
