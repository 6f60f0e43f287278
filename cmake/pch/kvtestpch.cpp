// Builds the precompiled header that the test executables share; its tests are none.
