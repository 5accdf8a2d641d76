# The web back end's key translation is plain C++: its unit tests run natively, in a test
# program of their own. The page itself is tested in chromium (tests/web/, scripts/test.sh).
add_executable(tasto_web_tests ${CMAKE_SOURCE_DIR}/src/pc/web/web_keys.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/pc/web/web_keys_test.cpp)
target_link_libraries(tasto_web_tests PRIVATE tastocore GTest::gtest GTest::gtest_main)
gtest_discover_tests(tasto_web_tests DISCOVERY_TIMEOUT 60)
