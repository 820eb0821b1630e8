target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ubuscabanco.h ${CMAKE_CURRENT_LIST_DIR}/ubuscabanco.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ubuscabanco.ui)
