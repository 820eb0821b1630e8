target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/uqrimagem.h ${CMAKE_CURRENT_LIST_DIR}/uqrimagem.cpp)
