#!/usr/bin/env bash
# The compiler launcher of scripts/clang-check.sh. A test program's file and a header compiled on its own are
# only checked (-fsyntax-only), which spares the code generation, about a fifth of a file's time: the errors
# clang gives only while generating code (a vector passed across a target attribute, a calling convention)
# arise in the libraries' code, whose files are compiled in full. An empty object stands for the checked file,
# so that an unchanged file is not checked again; nothing links it.
#   clang-check-launcher.sh <compiler> <arguments...>
set -euo pipefail
output=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    output=$argument
  fi
  previous=$argument
done
case "$output" in
  tests/*.o | */norvatek_headers_alone.dir/*.o)
    "$@" -fsyntax-only
    : >"$output"
    ;;
  *)
    exec "$@"
    ;;
esac
