target_sources(tarvolin_app PRIVATE
  ${CMAKE_SOURCE_DIR}/cheques/uprinc.h ${CMAKE_SOURCE_DIR}/cheques/uprinc.cpp ${CMAKE_SOURCE_DIR}/cheques/uprinc.ui)
