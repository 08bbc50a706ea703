# Sourced by lint.sh and format.sh: the C++ files under version control that
# clang-format keeps in shape, NUL-separated.
cpp_sources() {
  git ls-files -z -- 'native/*.cpp' 'native/*.h' 'standin/*.cpp' 'standin/*.h' ':!:native/tests/fixtures/*'
}
