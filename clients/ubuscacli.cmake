target_sources(tarvolin_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ubuscacli.h ${CMAKE_CURRENT_LIST_DIR}/ubuscacli.cpp ${CMAKE_CURRENT_LIST_DIR}/ubuscacli.ui)
