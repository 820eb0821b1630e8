target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/uqrcheques.h ${CMAKE_CURRENT_LIST_DIR}/uqrcheques.cpp)
