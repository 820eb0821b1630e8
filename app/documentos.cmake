# Client documents. The network helpers of util/ need QtNetwork, which only this library links, so
# they build here rather than into the GUI-free core.
target_sources(tarvolin_app PRIVATE
  ${CMAKE_SOURCE_DIR}/app/documentos.h ${CMAKE_SOURCE_DIR}/app/documentos.cpp
  ${CMAKE_SOURCE_DIR}/util/rede.h ${CMAKE_SOURCE_DIR}/util/rede.cpp)
