target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/uqrrelatorio.h ${CMAKE_CURRENT_LIST_DIR}/uqrrelatorio.cpp)
# The reports print, preview and save through the report engine.
target_link_libraries(tarvolin_app PUBLIC tarvolin_reportpreview)
