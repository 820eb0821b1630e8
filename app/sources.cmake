target_sources(tarvolin_app PRIVATE
  ${CMAKE_SOURCE_DIR}/app/udm.h ${CMAKE_SOURCE_DIR}/app/udm.cpp
  ${CMAKE_SOURCE_DIR}/app/tarvolinapp.h ${CMAKE_SOURCE_DIR}/app/tarvolinapp.cpp)
