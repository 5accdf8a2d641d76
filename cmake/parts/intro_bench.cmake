# The introduction's typing cadence against the wall clock (a figure, not a test):
# build/tasto-intro-cadence [SEED].
if(NOT EMSCRIPTEN)
  add_executable(tasto-intro-cadence ${CMAKE_SOURCE_DIR}/bench/intro_cadence.cpp)
  target_link_libraries(tasto-intro-cadence PRIVATE tastocore)
endif()
