# The core: one static library a layer of src/ (cmake/layer_order.cmake), tasto_NAME from the
# .cpp files of src/NAME/ (the pc layer also from those of its shared folders), each linking
# the layer below. A layer's files are compiled seeing only the headers of their own layer and
# the layers below (build/layers/NAME/ holds a link to each of those folders), so an include
# that climbs fails to compile, and the linker, given the libraries top first, finds no
# definition that a lower layer asks of a higher one. src/app/ is built by
# cmake/parts/app.cmake, the back ends by cmake/backends/. What a layer needs from outside
# (packages, or leaving it out of a build) is said in cmake/layers/NAME.cmake, read before its
# library is made: it may append to TASTO_LAYER_LINK and set TASTO_LAYER_SKIP.
#
# tastocore is the whole core: every program, tool and test links it, and it gives them all
# of src/ to include.
include(${CMAKE_CURRENT_LIST_DIR}/layer_order.cmake)

file(GLOB TASTO_SRC_FOLDERS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*)
foreach(folder IN LISTS TASTO_SRC_FOLDERS)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${folder} AND NOT folder IN_LIST TASTO_LAYERS)
    message(FATAL_ERROR "src/${folder}/ is not in the layer order: add it to TASTO_LAYERS in "
                        "cmake/layer_order.cmake, above the layers it includes")
  endif()
endforeach()

# The ROM font's generated table, a library of its own so that the layers' libraries do not wait
# for one another (a library with a generated source is waited for by all that link it).
add_library(tasto_romfont STATIC ${ROM_FONT_CPP})

set(TASTO_SOURCES)  # every source of the core (the fuzz build compiles them again)
set(TASTO_CORE_LAYERS)  # the layers' libraries, bottom to top
set(below tasto_romfont)
set(visible)
foreach(layer IN LISTS TASTO_LAYERS)
  if(layer STREQUAL "app")
    break()
  endif()
  list(APPEND visible ${layer})
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS visible)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  if(layer STREQUAL "pc")
    target_include_directories(tasto_romfont PRIVATE ${view})
  endif()

  set(folders ${layer})
  if(layer STREQUAL "pc")
    foreach(shared IN LISTS TASTO_PC_SHARED)
      list(APPEND folders pc/${shared})
    endforeach()
  endif()
  set(sources)
  foreach(folder IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(TASTO_LAYER_SKIP OFF)
  set(TASTO_LAYER_LINK)
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/layers/${layer}.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/layers/${layer}.cmake)
  endif()
  if(NOT sources OR TASTO_LAYER_SKIP)
    continue()
  endif()
  list(APPEND TASTO_SOURCES ${sources})
  add_library(tasto_${layer} STATIC ${sources})
  target_include_directories(tasto_${layer} PRIVATE ${view})
  target_link_libraries(tasto_${layer} PUBLIC ${below} ${TASTO_LAYER_LINK})
  list(APPEND TASTO_CORE_LAYERS tasto_${layer})
  set(below tasto_${layer})
endforeach()

add_library(tastocore INTERFACE)
target_include_directories(tastocore INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tastocore INTERFACE ${below})
