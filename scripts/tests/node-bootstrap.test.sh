#!/usr/bin/env bash
# The install step on a machine whose node is too old: with a Node.js 18 first
# on PATH it takes Node.js 20 from the npm registry into a tools folder of its
# own, and the scripts that source node-path.sh then run that one.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Node.js 18 as Debian 12 ships it: it says so when asked, and runs npm.
real_node=$(command -v node)
mkdir "$work/old-node"
cat > "$work/old-node/node" <<SCRIPT
#!/bin/sh
case "\$1" in --version|-v) echo v18.19.0; exit 0 ;; esac
exec "$real_node" "\$@"
SCRIPT
chmod +x "$work/old-node/node"

export VELTRANO_TOOLS_DIR="$work/tools"
export PATH="$work/old-node:$PATH"
[ "$(node --version)" = v18.19.0 ] || { echo "FAIL: the old node is not first on PATH"; exit 1; }

bash -c '. scripts/lib/node-bootstrap.sh && ensure_node' > "$work/bootstrap.log" 2>&1 ||
  { cat "$work/bootstrap.log"; echo "FAIL: the bootstrap failed"; exit 1; }
grep -q "found: v18.19.0" "$work/bootstrap.log" || { cat "$work/bootstrap.log"; echo "FAIL: no word of the old node"; exit 1; }

# What a script sees after sourcing the snippet, as run.sh and test.sh do.
seen=$(bash -c '. scripts/lib/node-path.sh && command -v node && node --version && node -p "process.execPath"')
echo "$seen"
{ read -r path; read -r version; read -r exec_path; } <<< "$seen"
[ "$path" = "$work/tools/node/node_modules/.bin/node" ] || { echo "FAIL: node on PATH is $path"; exit 1; }
[[ $version == v20.* ]] || { echo "FAIL: the node on PATH is $version"; exit 1; }
[[ $exec_path == "$work/tools/node/node_modules/node-linux-"*/bin/node ]] || { echo "FAIL: runs $exec_path"; exit 1; }

# A second run finds Node.js 20 in place and fetches nothing.
bash -c '. scripts/lib/node-bootstrap.sh && ensure_node' > "$work/again.log" 2>&1
[ ! -s "$work/again.log" ] || { cat "$work/again.log"; echo "FAIL: the second run did something"; exit 1; }
echo "PASS: a machine with Node.js 18 runs the registry's $version from the project's tools folder"
