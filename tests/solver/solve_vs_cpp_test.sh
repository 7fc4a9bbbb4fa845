#!/usr/bin/env bash
# bench/solve_vs_cpp.sh against stand-ins for the two programs it times: it
# finds the bundled Lorenz system, and it fails, printing no ratio, when a
# command it times fails. The README's example of `solve` names a file that is there.
#   solve_vs_cpp_test.sh SOURCE_DIR
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A stand-in that prints a row when FILE (argument $1) exists, as the real ones do.
stand_in() { # PATH ARGUMENT_NUMBER_OF_FILE
  printf '#!/bin/sh\n[ -f "$%s" ] || { echo "no such file" >&2; exit 1; }\nprintf "X,Y1\\n0,1\\n"\n' "$2" >"$1"
  chmod +x "$1"
}
mkdir -p "$work/good/bin" "$work/bad/bin"
stand_in "$work/good/bin/dovev-cli" 2
stand_in "$work/good/bin/lorenz_cpp_solve" 1
printf '#!/bin/sh\nexit 1\n' >"$work/bad/bin/dovev-cli"
chmod +x "$work/bad/bin/dovev-cli"
cp "$work/good/bin/lorenz_cpp_solve" "$work/bad/bin/"

failures=0
check() { # TEXT COMMAND...
  local text="$1"
  shift
  if "$@"; then
    echo "ok: $text"
  else
    echo "FAILED: $text"
    failures=$((failures + 1))
  fi
}

good_out="$(bash "$root/bench/solve_vs_cpp.sh" "$work/good" 1 2>&1)" && good=0 || good=$?
check "the benchmark runs on the bundled file" test "$good" -eq 0
check "it prints a ratio" grep -q "^ratio:" <<<"$good_out"

bad_out="$(bash "$root/bench/solve_vs_cpp.sh" "$work/bad" 1 2>&1)" && bad=0 || bad=$?
check "a failing command fails the benchmark" test "$bad" -ne 0
check "a failing benchmark prints no ratio" bash -c '! grep -q "^ratio:" <<<"$1"' _ "$bad_out"

example="$(grep -o 'dovev-cli solve "[^"]*"' "$root/README.md" | head -1 | sed 's/^dovev-cli solve "//; s/"$//' || true)"
check "the README's solve example names an existing file ($example)" test -n "$example" -a -f "$root/$example"

echo "$((5 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
