#!/usr/bin/env bash
# Checks of the sources themselves, before anything is built:
#  1. Includes point one way. Each folder may include from itself and from the folders listed for
#     it below, nothing else; tests/, bench/, fuzz/ and tools/ may include anything.
#  2. POSIX headers (unistd.h, termios.h, sys/...) only where the operating system is the point:
#     the per-system files of platform/ (platform/posix/), the line layer, the simulator, the
#     benchmarks and the tests. Everywhere else the code must build for Windows as it stands.
# Usage: tools/check-sources.sh   (exits 1 and names each offending line)
set -euo pipefail
cd "$(dirname "$0")/.."

# The direction, bottom to top. README's code map shows the same picture.
declare -A may=(
  [protocol]=""
  [platform]="protocol"
  [form]="protocol platform"
  [line]="protocol platform"
  [link]="protocol platform form line"
  [params]="protocol platform form line link"
  [layout]="protocol platform form line link params"
  [record]="protocol platform"
  [sim]="protocol platform line"
  [platform/qt]="protocol platform form line"
  [ui/core]="protocol platform form line link params layout record"
  [ui]="protocol platform form line link params layout record ui/core platform/qt"
  [cli]="protocol platform line record"
  [app]="protocol platform form line link params layout record ui/core platform/qt ui"
)
posix_allowed='^(platform/posix|line|sim|bench|tests|fuzz|tools)/'
posix_headers='unistd|termios|pty|fcntl|poll|dirent|pwd|grp|spawn|glob|dlfcn|pthread|netdb|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+'

# The folder a path belongs to: the longest folder of the table it lies in.
folder_of() {
  local path=$1 best=""
  for folder in "${!may[@]}"; do
    [[ "$path" == "$folder"/* && ${#folder} -gt ${#best} ]] && best=$folder
  done
  printf '%s' "$best"
}

status=0
while IFS= read -r file; do
  own=$(folder_of "$file")
  if [[ -n "$own" ]]; then
    while IFS=: read -r line target; do
      to=$(folder_of "$target")
      [[ -z "$to" || "$to" == "$own" ]] && continue
      if [[ " ${may[$own]} " != *" $to "* ]]; then
        echo "check-sources: $file:$line: $own/ must not include from $to/ ($target)" >&2
        status=1
      fi
    done < <(grep -n '^#include "' "$file" | sed 's/:#include "\([^"]*\)".*/:\1/')
  fi
  if [[ ! "$file" =~ $posix_allowed ]]; then
    while IFS= read -r hit; do
      echo "check-sources: $file:$hit: a POSIX header outside the per-system files" >&2
      status=1
    done < <(grep -n -E "^#include <($posix_headers)\.h>" "$file" | cut -d: -f1,2)
  fi
done < <(git ls-files '*.cpp' '*.h')
exit "$status"
