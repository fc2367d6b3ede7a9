#!/usr/bin/env bash
# Fails when the C++ lines a change touched are not laid out as .clang-format
# says, and shows the layout it wants. The change is the last commit
# (HEAD~1..HEAD), or FORMAT_BASE..HEAD when FORMAT_BASE names a commit (a
# branch's fork point, say). Only changed lines count: the tree is never
# reformatted as a whole, and hand-aligned tables keep their layout.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh

base="${FORMAT_BASE:-HEAD~1}"
if ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
  echo "check-format: no commit $base to compare with (a shallow clone?); nothing checked"
  exit 0
fi
output="$(git clang-format --diff --extensions cpp,h "$base" HEAD -- src tests bench)"
if [ "${output#diff }" != "$output" ]; then
  printf '%s\n' "$output"
  echo "check-format: the lines above, changed since $base, are not formatted (git clang-format $base fixes them)"
  exit 1
fi
