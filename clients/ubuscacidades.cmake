target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ubuscacidades.h ${CMAKE_CURRENT_LIST_DIR}/ubuscacidades.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ubuscacidades.ui)
