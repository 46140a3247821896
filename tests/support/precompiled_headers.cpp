// The one compile that makes the test executables' precompiled header (tests/CMakeLists.txt):
// the header comes from the build, this file adds nothing to it.
