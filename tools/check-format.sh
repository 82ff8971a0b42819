#!/usr/bin/env bash
# Checks the C++ sources git tracks against .clang-format and names every file that differs; changes
# nothing. Exit code 0 when all agree, 1 when a file differs, 2 when clang-format is missing.
# CLANG_FORMAT names another clang-format (Debian 12's is 14; other versions format some lines otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found (Debian package clang-format)" >&2
  exit 2
fi
differ=()
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  "$formatter" --dry-run -Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#differ[@]} -gt 0 ]; then
  echo "check-format: ${#differ[@]} of $count files differ from .clang-format (clang-format -i <file> formats one):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: all $count files as .clang-format says"
