#!/usr/bin/env bash
# The end-to-end suites (e2e/vitest.config.mts), with any arguments for
# vitest. A file with a failing test runs once more, on its own, after the
# others: on a shared machine a burst of load can starve a real window past
# its deadlines. Both runs' failures stay in the output, and the files that
# needed the second run are named at the end; a file that fails again fails
# the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/node-path.sh

results=test-artifacts/e2e-results.json
mkdir -p test-artifacts
rm -f "$results"
if npx vitest run --config e2e/vitest.config.mts --reporter=default --reporter=json \
  --outputFile.json="$PWD/$results" "$@"; then
  exit 0
fi

# No results (the run itself broke) leaves nothing to run again.
[ -f "$results" ] || exit 1
mapfile -t failed < <(node -e '
  const { testResults } = JSON.parse(require("node:fs").readFileSync(process.argv[1], "utf8"));
  for (const file of testResults) if (file.status === "failed") console.log(file.name);
' "$results")
((${#failed[@]})) || exit 1

echo "e2e: running again, on their own: ${failed[*]}" >&2
npx vitest run --config e2e/vitest.config.mts "${failed[@]}"
echo "e2e: passed only on the second run: ${failed[*]}" >&2
