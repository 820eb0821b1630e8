cmake_minimum_required(VERSION 3.25)

# Checks that the source folders stand as floors: a file includes headers of its own folder and of
# the floors below it only, and no modules include each other, directly or round a longer circle.
# Run by the build (cmake -DSOURCE_DIR=... -P floors.cmake); a broken floor fails it and says where.

# The folders from the ground up, each with the folders below it that it may include besides itself
# (docs/architecture.md): a floor rests on the floors below it; app/ and tools/ stand side by side.
# The report engine's windows stand on the widget helpers.
set(floors
  "util:"
  "platform:util"
  "platform/widgets:util,platform"
  "platform/report:util,platform,platform/widgets"
  "schema:util,platform"
  "app:util,platform,schema"
  "tools:util,platform,schema"
  "access:util,platform,platform/widgets,platform/report,schema,app"
  "clients:util,platform,platform/widgets,platform/report,schema,app,access"
  "cheques:util,platform,platform/widgets,platform/report,schema,app,access,clients"
  "program:util,platform,platform/widgets,platform/report,schema,app,access,clients,cheques")

set(folders "")
foreach(floor IN LISTS floors)
  string(REPLACE ":" ";" parts "${floor}")
  list(GET parts 0 folder)
  list(APPEND folders ${folder})
  set(below_${folder} "")
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 below)
    string(REPLACE "," ";" below_${folder} "${below}")
  endif()
endforeach()

set(faults "")
set(modules "")
foreach(folder IN LISTS folders)
  file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.c)
  foreach(source IN LISTS sources)
    string(REGEX REPLACE "\\.[^./]+$" "" module "${source}")
    list(APPEND modules ${module})
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
      get_filename_component(target_folder "${header}" DIRECTORY)
      string(REGEX REPLACE "\\.[^./]+$" "" target_module "${header}")
      if(NOT target_folder IN_LIST folders)
        continue() # not a folder of the floors (the build's generated headers, tests)
      endif()
      if(NOT target_folder STREQUAL folder AND NOT target_folder IN_LIST below_${folder})
        list(APPEND faults "${source} includes ${header}, which is not on a floor below ${folder}/")
      endif()
      if(NOT target_module STREQUAL module)
        list(APPEND uses_${module} ${target_module})
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES modules)

# Modules that include no module left, and modules that no module left includes, are taken away
# until none can be: what stays stands in a circle (or between two).
set(left ${modules})
set(taken TRUE)
while(taken)
  set(taken FALSE)
  set(included "")
  foreach(module IN LISTS left)
    foreach(used IN LISTS uses_${module})
      list(APPEND included ${used})
    endforeach()
  endforeach()
  foreach(module IN LISTS left)
    set(waiting FALSE)
    foreach(used IN LISTS uses_${module})
      if(used IN_LIST left)
        set(waiting TRUE)
        break()
      endif()
    endforeach()
    if(NOT waiting OR NOT module IN_LIST included)
      list(REMOVE_ITEM left ${module})
      set(taken TRUE)
    endif()
  endforeach()
endwhile()
if(left)
  list(JOIN left ", " circle)
  list(APPEND faults "these modules include each other, directly or round a circle: ${circle}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The floors are broken:\n  ${text}")
endif()
