target_sources(tarvolin_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ucheque.h ${CMAKE_CURRENT_LIST_DIR}/ucheque.cpp ${CMAKE_CURRENT_LIST_DIR}/ucheque.ui)
