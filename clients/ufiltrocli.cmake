target_sources(tarvolin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ufiltrocli.h ${CMAKE_CURRENT_LIST_DIR}/ufiltrocli.cpp ${CMAKE_CURRENT_LIST_DIR}/ufiltrocli.ui)
