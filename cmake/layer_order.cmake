# The layers of src/, bottom to top: a file includes headers of its own folder and of the
# folders below it only. Read by the build (cmake/Layers.cmake: one static library a layer,
# each linking the one below) and by the structure test (tests/structure/check_layers.cmake).
# A folder of src/ that is not named here stops the configuration.
set(TASTO_LAYERS text pc files run dos screen input keyboard config material lessons history info shell app)
# The folders of src/pc/ that are the emulated PC's own (its library): the scripted machine of
# the tests and the replay tool, and what the back ends share. Every other folder of src/pc/
# is a back end, built by its file in cmake/backends/ and included only by itself and src/app/.
set(TASTO_PC_SHARED scripted host)
