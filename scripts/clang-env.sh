# Sourced by the clang builds (sanitize.sh, fuzz.sh): selects clang $CLANG_VERSION (default 16) for CMake, or
# stops with the packages to install.
CLANG_VERSION=${CLANG_VERSION:-16}
if ! command -v "clang++-$CLANG_VERSION" >/dev/null 2>&1; then
  echo "$(basename "$0" .sh): clang++-$CLANG_VERSION is missing; install clang-$CLANG_VERSION and libclang-rt-$CLANG_VERSION-dev" >&2
  exit 1
fi
export CC="clang-$CLANG_VERSION" CXX="clang++-$CLANG_VERSION"
