target_sources(tarvolin_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ucadcli.h ${CMAKE_CURRENT_LIST_DIR}/ucadcli.cpp ${CMAKE_CURRENT_LIST_DIR}/ucadcli.ui)
