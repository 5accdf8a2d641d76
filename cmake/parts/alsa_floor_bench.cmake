# The least memory a program takes while a click sounds through ALSA's library (open the default
# device, play, read its own VmRSS): the floor of the terminal edition's "RSS in a lesson".
if(NOT EMSCRIPTEN)
  find_library(TASTO_ASOUND_LIBRARY asound)
  find_path(TASTO_ASOUND_INCLUDE alsa/asoundlib.h)
  if(TASTO_ASOUND_LIBRARY AND TASTO_ASOUND_INCLUDE)
    add_executable(tasto-bench-alsa-floor ${CMAKE_SOURCE_DIR}/bench/alsa_floor.cpp)
    target_include_directories(tasto-bench-alsa-floor PRIVATE ${TASTO_ASOUND_INCLUDE})
    target_link_libraries(tasto-bench-alsa-floor PRIVATE ${TASTO_ASOUND_LIBRARY})
  endif()
endif()
