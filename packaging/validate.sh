#!/usr/bin/env bash
# Runs one validator on the packaging files.
#
#   validate.sh [--no-output] DEBIAN_PACKAGE TOOL [ARG...]
#
# Fails when TOOL is not installed (naming the Debian package that brings it),
# when it exits non-zero, and, with --no-output, when it prints anything at
# all: desktop-file-validate reports hints on standard output yet exits 0.
set -u

no_output=false
if [[ ${1-} == --no-output ]]; then
  no_output=true
  shift
fi
if (( $# < 2 )); then
  echo "usage: validate.sh [--no-output] DEBIAN_PACKAGE TOOL [ARG...]" >&2
  exit 2
fi
package=$1
tool=$2
shift 2

if ! command -v "$tool" >/dev/null 2>&1; then
  echo "FAIL: $tool is not installed (Debian package: $package)"
  exit 1
fi

output=$("$tool" "$@" 2>&1)
status=$?
[[ -n $output ]] && printf '%s\n' "$output"
if (( status != 0 )); then
  echo "FAIL: $tool exited with status $status"
  exit 1
fi
if $no_output && [[ -n $output ]]; then
  echo "FAIL: $tool had something to say about the file"
  exit 1
fi
echo "OK: $tool $*"
