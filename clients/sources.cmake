target_sources(tarvolin_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/uavisocli.h ${CMAKE_CURRENT_LIST_DIR}/uavisocli.cpp ${CMAKE_CURRENT_LIST_DIR}/uavisocli.ui
  ${CMAKE_CURRENT_LIST_DIR}/uimagem.h ${CMAKE_CURRENT_LIST_DIR}/uimagem.cpp ${CMAKE_CURRENT_LIST_DIR}/uimagem.ui)
