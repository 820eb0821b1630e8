target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/usenha.h ${CMAKE_CURRENT_LIST_DIR}/usenha.cpp ${CMAKE_CURRENT_LIST_DIR}/usenha.ui)
target_sources(tarvolin_app PRIVATE ${CMAKE_SOURCE_DIR}/access/ualerta.h ${CMAKE_SOURCE_DIR}/access/ualerta.cpp ${CMAKE_SOURCE_DIR}/access/ualerta.ui)
