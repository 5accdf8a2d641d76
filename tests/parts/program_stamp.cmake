# The test program runs the whole program in process, start-up check included: stamp it.
cmake_language(DEFER CALL tasto_stamp_folder)
